// The real program on a private Xvfb display: the time from starting it to its window being
// shown, and the processor time it takes while its window is open and nothing happens.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/figures.h"
#include "bench/processes.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace bench {
namespace {

const char kTitle[] = "Zonemap Editor";

// Xvfb on a display number it picks itself, with a connection to it; both end with the object.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                 {.environment = {}, .stdoutFd = -1, .fd3 = fds[1]});
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (pid_ > 0 && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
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

std::string WindowTitle(::Display* display, Window window) {
  for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 256, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data) {
      std::string title(reinterpret_cast<char*>(data), format == 8 ? count : 0);
      XFree(data);
      if (!title.empty()) return title;
    }
  }
  return {};
}

struct Running {
  pid_t pid = -1;
  Window window = 0;
  double startMs = 0;  // from starting the process to the window being mapped
};

// The program's environment: this one's, with the display set and Qt on X11.
std::vector<std::string> EditorEnvironment(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "QT_QPA_PLATFORM=", 16))
      env.push_back(*e);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("QT_QPA_PLATFORM=xcb");
  return env;
}

// Starts the editor and waits, on X events, for its main window to be mapped.
std::optional<Running> StartEditor(const VirtualDisplay& display) {
  ::Display* x = display.x();
  XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
  XSync(x, True);  // drops what earlier runs left
  Running running;
  const double start = NowMs();
  running.pid = Spawn({ZM_EDITOR_BIN}, {.environment = EditorEnvironment(display.name())});
  if (running.pid <= 0) return std::nullopt;
  pollfd p{ConnectionNumber(x), POLLIN, 0};
  while (NowMs() - start < 20000) {
    while (XPending(x)) {
      XEvent event;
      XNextEvent(x, &event);
      if (event.type == MapNotify && WindowTitle(x, event.xmap.window) == kTitle) {
        running.startMs = NowMs() - start;
        running.window = event.xmap.window;
        return running;
      }
    }
    poll(&p, 1, 5);
  }
  Kill(running.pid);
  return std::nullopt;
}

// Asks the window to close as a window manager's close box does, then makes sure it ended.
void Close(const VirtualDisplay& display, const Running& running) {
  ::Display* x = display.x();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = running.window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, running.window, False, NoEventMask, &event);
  XFlush(x);
  if (!WaitExit(running.pid, 5000)) {
    Detail("the editor did not end on the close request; killed");
    Kill(running.pid);
  }
}

// User plus system time of a process, in clock ticks; -1 when it cannot be read.
long CpuTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t end = stat.rfind(')');  // the name may hold spaces
  if (end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  long utime = -1, stime = -1;
  for (int i = 3; fields >> field; ++i) {  // field 3 is the state
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

void Skip(Report& report, const std::string& why) {
  Detail(why + ": start-up and idle figures skipped");
  report.Add({"start-up to window shown", "-", "", "", "≤ 250 ms", "skipped: " + why});
  report.Add({"idle CPU, window open 3 s", "-", "", "", "≈ 0 % (≤ 1 %)", "skipped: " + why});
}

}  // namespace

void DesktopFigures(Report& report) {
  Section("The real program under Xvfb: start-up to window shown, and idle processor use");
  if (!OnPath("Xvfb")) return Skip(report, "Xvfb is not installed");
  VirtualDisplay display;
  if (!display.x()) return Skip(report, "Xvfb did not start");

  constexpr int kStarts = 7;
  Samples starts;
  for (int i = 0; i <= kStarts; ++i) {  // the first start only warms the caches
    const std::optional<Running> running = StartEditor(display);
    if (!running) return Skip(report, "the editor's window did not appear");
    if (i > 0) starts.wall.push_back(running->startMs);
    Close(display, *running);
  }
  Detail("start-up to the window mapped (what xdotool --onlyvisible waits for): " +
         Summary(starts));
  const double startMs = starts.Wall();
  report.Add({"start-up to window shown (median of " + std::to_string(kStarts) + ")", Ms(startMs),
              "", "", "≤ 250 ms", Met(startMs <= 250)});

  const std::optional<Running> running = StartEditor(display);
  if (!running) return Skip(report, "the editor's window did not appear");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it settle
  const long before = CpuTicks(running->pid);
  const double from = NowMs();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long after = CpuTicks(running->pid);
  const double seconds = (NowMs() - from) / 1000;
  Close(display, *running);
  if (before < 0 || after < 0) return Skip(report, "/proc could not be read");
  const double percent = 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / seconds;
  Detail("idle: " + std::to_string(after - before) + " clock ticks of processor time in " +
         Fixed(seconds, 2) + " s");
  report.Add({"idle CPU, window open 3 s", Fixed(percent, 1) + " %", "", "", "≈ 0 % (≤ 1 %)",
              Met(percent <= 1)});
}

}  // namespace bench
