/*
 * Starts other programs without a shell, waits for them under a time limit and turns their end
 * into output, timings or nothing. Capture and TimeRun share one path: Spawn starts the child,
 * WaitExit polls until it has ended, and Kill removes it when the limit passes. Both give a result
 * only for exit status 0. A child has to be reaped once: WaitExit does it when it returns true,
 * Kill does it otherwise, and a caller of Spawn takes over that duty.
 */
#include "bench/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace bench {
namespace {

// The pointers lead into `texts`, which must stay alive and unchanged while they are in use. The
// null at the end is how exec finds the end of the arguments.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// A program ended by a signal has no exit status and counts as failed.
bool Succeeded(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits up to `timeoutMs` for the program to end; true, with its wait status and the
// processor time and minor page faults it used, when it did.
bool WaitExit(pid_t pid, double timeoutMs, int* status, double* cpuMs = nullptr,
              long* faults = nullptr) {
  const double deadline = NowMs() + timeoutMs;
  for (;;) {
    rusage usage{};
    // WNOHANG makes the call return 0 while the program still runs, so the deadline can be
    // checked. wait4 also gives the resource use of this one child, which waitpid would not.
    const pid_t done = wait4(pid, status, WNOHANG, &usage);
    if (done == pid) {
      const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
      if (cpuMs) *cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
      if (faults) *faults = usage.ru_minflt;
      return true;
    }
    if (done < 0 || NowMs() > deadline) return false;
    // The end is noticed up to about 0.2 ms late, which is part of the wall time TimeRun reports.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0) {
    // The copy made by dup2 lacks the close-on-exec flag, so a pipe opened with O_CLOEXEC reaches
    // the program as descriptor 1 and nowhere else.
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  std::vector<char*> args = Pointers(argv);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// `pid` must be a child not yet reaped, never the -1 of a failed Spawn, which kill takes as every
// process it may signal.
void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::optional<std::string> Capture(const std::vector<std::string>& argv, double timeoutMs) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = Spawn(argv, fds[1]);
  // As long as this process holds the writing end too, read would never report the end of the
  // output.
  close(fds[1]);
  std::string out;
  if (pid > 0) {
    const double deadline = NowMs() + timeoutMs;
    char buffer[4096];
    pollfd p{fds[0], POLLIN, 0};
    while (NowMs() < deadline && poll(&p, 1, 100) >= 0) {
      // After 100 ms of silence poll returns 0 and the loop looks at the deadline again. A closed
      // pipe may show POLLHUP alone, and the read of 0 bytes then ends the loop.
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, std::size_t(n));
    }
  }
  close(fds[0]);
  if (pid <= 0) return std::nullopt;
  int status = 0;
  if (!WaitExit(pid, 10000, &status)) {  // its output has ended: it is on its way out
    Kill(pid);
    return std::nullopt;
  }
  if (!Succeeded(status)) return std::nullopt;
  return out;
}

std::optional<Elapsed> TimeRun(const std::vector<std::string>& argv, double timeoutMs) {
  // The clock starts before Spawn, so the cost of creating the process counts.
  const double start = NowMs();
  const pid_t pid = Spawn(argv);
  if (pid <= 0) return std::nullopt;
  int status = 0;
  Elapsed elapsed;
  if (!WaitExit(pid, timeoutMs, &status, &elapsed.cpuMs, &elapsed.faults)) {
    Kill(pid);
    return std::nullopt;
  }
  elapsed.wallMs = NowMs() - start;
  if (!Succeeded(status)) return std::nullopt;
  return elapsed;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string folders = path;
  std::size_t from = 0;
  while (from <= folders.size()) {
    // The last folder has no colon after it, so npos is cut to the length. For "/bin:/usr/bin" the
    // ranges are 0 to 4 and 5 to 13, then `from` is 14 and the loop ends.
    const std::size_t to = std::min(folders.find(':', from), folders.size());
    const std::string file = folders.substr(from, to - from) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace bench
