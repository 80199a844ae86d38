#pragma once
// Running other programs: the reference decoder, Xvfb and the editor, the benchmark itself.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/report.h"

namespace bench {

// Starts a program (looked up on PATH unless the name holds a slash); -1 when it cannot run.
// Standard input is /dev/null, standard output `stdoutFd` (-1: /dev/null), standard error is
// inherited.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd = -1);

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
