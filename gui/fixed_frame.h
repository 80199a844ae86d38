#pragma once
// Fixed-size top-level windows under a window manager.

class QWidget;

namespace gui::detail {

// Keeps a fixed-size top-level window at its size and place. Creates its native window and
// asks the window manager, through the Motif hints, for no resizing, minimising or
// maximising, and for a close box and a window menu only where the window's flags ask for
// them (the size hints already say min = max). A maximised or fullscreen state, asked for by
// the manager or the user, is undone as soon as the window enters it; a minimised one is the
// manager's business and stays. Natively on Wayland the window takes the size a maximised or
// fullscreen state gives it, as the protocol demands, until that state is undone, and any
// other size is put back at once. Call once, before the window is first shown.
void KeepFixedFrame(QWidget* window);

}  // namespace gui::detail
