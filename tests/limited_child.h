#pragma once
// Runs a piece of a test in a child process whose address space may grow only so far, and
// tells how the child ended and what it printed.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace limited_child {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

inline std::size_t AddressSpace() {
  unsigned long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return pages * std::size_t(sysconf(_SC_PAGESIZE));
}

struct Ending {
  bool exited = false;  // rather than killed by a signal
  int status = 0;       // exit code, or the signal
  std::string output;   // stdout and stderr
};

// Runs `body` in a child process whose address space may grow by `headroom` bytes beyond
// what it is at the start. A failed expectation in the child shows in its output.
inline Ending RunLimited(std::size_t headroom, const std::function<void()>& body) {
  int out[2];
  if (pipe(out) != 0) return {};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    const rlimit limit{AddressSpace() + headroom, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::printf("no address-space limit\n");
    try {
      body();
    } catch (...) {  // would end the editor; must not return into the test program's flow
      std::printf("exception\n");
      _exit(4);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(::testing::Test::HasFailure() ? 3 : 0);
  }
  close(out[1]);
  Ending ending;
  char chunk[4096];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) ending.output.append(chunk, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ending.exited = WIFEXITED(status);
  ending.status = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return ending;
}

inline void ExpectEndedWell(const Ending& ending) {
  EXPECT_TRUE(ending.exited) << "killed by signal " << ending.status << "\n" << ending.output;
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(ending.output, "");
}

}  // namespace limited_child
