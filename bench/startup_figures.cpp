// The real program on a private Xvfb display: the time from starting it to its main window
// being mapped. Its processor use while idle is asserted by the end-to-end test e2e_window.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "bench/figures.h"
#include "bench/processes.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers must not see.
#include <X11/Xlib.h>

namespace bench {
namespace {

// Xvfb on a display number it picks itself, with a connection to it; both end with the object.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                 fds[1]);
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') name_ += c;
    close(fds[0]);
    if (name_.empty()) return;
    name_.insert(0, ":");
    display_ = XOpenDisplay(name_.c_str());
  }
  ~VirtualDisplay() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) Kill(pid_);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  ::Display* x() const { return display_; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  ::Display* display_ = nullptr;
};

// Starts the editor, waits on X events for its main window to be mapped (the only window it
// maps on this display) and kills it; the milliseconds in between, or nothing. `env` puts
// the editor on this display and on X11, at the cost of one more exec, under a millisecond.
std::optional<double> StartUp(const VirtualDisplay& display) {
  ::Display* x = display.x();
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, True);  // drops what earlier runs left
  const double start = NowMs();
  const pid_t pid =
      Spawn({"env", "-u", "QT_QPA_PLATFORM", "DISPLAY=" + display.name(), ZM_EDITOR_BIN});
  if (pid <= 0) return std::nullopt;
  pollfd p{ConnectionNumber(x), POLLIN, 0};
  std::optional<double> shown;
  while (!shown && NowMs() - start < 20000) {
    while (!shown && XPending(x)) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == MapNotify) shown = NowMs() - start;
    }
    poll(&p, 1, 5);
  }
  Kill(pid);
  return shown;
}

}  // namespace

void StartupFigures(Report& report) {
  Section("The real program under Xvfb: start-up to window shown");
  constexpr int kStarts = 7;
  const std::string row = "start-up to window shown (median of " + std::to_string(kStarts) + ")";
  if (!OnPath("Xvfb")) {
    Detail("Xvfb is not installed: not measured");
    return report.Add({row, "-", "", "", "≤ 250 ms", "skipped: Xvfb is not installed"});
  }
  VirtualDisplay display;
  if (!display.x()) return report.Fail("Xvfb did not start");
  Samples starts;
  for (int i = 0; i <= kStarts; ++i) {  // the first start only warms the caches
    const std::optional<double> ms = StartUp(display);
    if (!ms) return report.Fail("the editor's window did not appear");
    if (i > 0) starts.wall.push_back(*ms);
  }
  Detail("start-up to the window mapped: " + Summary(starts));
  report.Add({row, Ms(starts.Wall()), "", "", "≤ 250 ms", Met(starts.Wall() <= 250)});
}

}  // namespace bench
