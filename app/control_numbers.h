#pragma once
// The fixed numbers of the main window and its controls.

namespace editor {

inline constexpr int kMainWindow = 0;
inline constexpr int kBoxOption = 11;
inline constexpr int kCircleOption = 12;
inline constexpr int kCreateOption = 13;
inline constexpr int kMoveOption = 14;
inline constexpr int kDeleteOption = 15;
inline constexpr int kCodeEditor = 16;
inline constexpr int kLoadButton = 17;
inline constexpr int kPictureControl = 18;
inline constexpr int kAreaIdField = 20;
inline constexpr int kAreaIdLabel = 21;

// The id of every area the editor creates.
inline constexpr int kAreaId = 19;

// Where the picture control sits in the client area. Presses and releases are turned into
// picture coordinates with this constant, not with the control's actual position.
inline constexpr int kPictureX = 300;
inline constexpr int kPictureY = 10;

}  // namespace editor
