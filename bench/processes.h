#pragma once
// Running other programs: the reference decoder, the editor under Xvfb, the benchmark itself.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/report.h"

namespace bench {

struct SpawnOptions {
  std::vector<std::string> environment;  // replaces the inherited one unless empty
  int stdoutFd = -1;                     // -1: /dev/null
  int fd3 = -1;                          // handed to the program as its descriptor 3
};

// Starts a program (looked up on PATH unless the name holds a slash); -1 when it cannot run.
// Standard input is /dev/null, standard error is inherited.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Waits up to `timeoutMs` for the program to end; true, with its wait status and the
// processor time and minor page faults it used, when it did.
bool WaitExit(pid_t pid, double timeoutMs, int* status = nullptr, double* cpuMs = nullptr,
              long* faults = nullptr);
// Kills the program and reaps it.
void Kill(pid_t pid);

// Runs a program to its end and returns what it wrote on standard output; nothing when it
// could not run, took longer than `timeoutMs` or failed.
std::optional<std::string> Capture(const std::vector<std::string>& argv, double timeoutMs);

// The time of running a program to a successful end; nothing when it could not.
std::optional<Elapsed> TimeRun(const std::vector<std::string>& argv, double timeoutMs);

// Whether a program of this name is on PATH.
bool OnPath(const std::string& name);

}  // namespace bench
