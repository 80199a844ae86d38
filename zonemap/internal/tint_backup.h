#pragma once
// The untinted pixels under whatever a tint has written, so that the shown picture is the
// only whole copy: saved in pieces of one row and up to 1024 pixels (a memory page) just
// before the tint writes them, and copied back when the tint is undone. The backup has the
// picture's layout, in memory that is only committed where a piece was saved.

#include "zonemap/internal/boundary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QRect>

#include "imaging/picture.h"

namespace zonemap {

// Unmaps the backup's memory.
struct BackupUnmap {
  std::size_t bytes = 0;
  void operator()(std::uint8_t* at) const;
};

class TintBackup {
 public:
  // Makes room for a picture of this size: address space only, each page committed when a
  // piece on it is first saved. False, holding nothing, when there is no address space.
  bool Reserve(int width, int height);
  void Release();
  bool reserved() const { return base_ != nullptr; }
  // The size of the picture it has room for; 0 x 0 when it has none.
  int width() const { return width_; }
  int height() const { return height_; }

  // Advises the kernel (madvise) to back the whole huge pages of the backup that the pixels
  // of `rect` fill with huge pages, before they are saved, so that a tint over much of the
  // picture does not take a fault for every 4 KB. Only where huge pages are offered.
  void AdviseHugePages(const QRect& rect);
  // Saves the pieces of row `y` of `shown` that hold columns `from`..`to` and are not saved
  // yet, and notes them as about to be written. Their pixels must be untinted.
  void Save(const imaging::Picture& shown, int y, int from, int to);
  // Copies the saved pixels inside `rect` back into `shown`; they stay saved.
  void Restore(imaging::Picture& shown, const QRect& rect) const;
  // Copies back every piece written since the last RestoreAll: `shown` is untinted again.
  // The pieces stay saved, so a tint of the same pixels later does not save them again.
  void RestoreAll(imaging::Picture& shown);

  // Bytes of the pieces saved now.
  std::size_t SavedBytes() const;

 private:
  static constexpr int kPiecePixels = 1024;

  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(base_.get()) + std::size_t(y) * std::size_t(width_);
  }
  // The pixels of piece `index`: its row, and its first column and count.
  struct Span {
    int y, x, count;
  };
  Span PieceSpan(std::uint32_t index) const;

  std::unique_ptr<std::uint8_t[], BackupUnmap> base_;
  int width_ = 0, height_ = 0, piecesPerRow_ = 0;
  std::vector<bool> isSaved_;           // by piece: row * piecesPerRow_ + column / kPiecePixels
  std::vector<bool> isWritten_;         // by piece: written since the last RestoreAll
  std::vector<std::uint32_t> written_;  // those pieces
};

}  // namespace zonemap
