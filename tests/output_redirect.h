#pragma once
// Taking over stdout and stderr at the descriptor level, so that what C libraries print is
// caught too: for the checks that a picture file never makes anything print.

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace fixtures {

// Sends descriptors 1 and 2 to `sink` from construction until Restore() or destruction.
class OutputRedirect {
 public:
  explicit OutputRedirect(int sink) {
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    dup2(sink, 1);
    dup2(sink, 2);
  }
  ~OutputRedirect() { Restore(); }
  OutputRedirect(const OutputRedirect&) = delete;
  OutputRedirect& operator=(const OutputRedirect&) = delete;

  void Restore() {
    if (savedOut_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
    savedOut_ = savedErr_ = -1;
  }

 private:
  int savedOut_ = -1;
  int savedErr_ = -1;
};

// Everything the process writes to stdout and stderr while `run` runs.
inline std::string OutputDuring(const std::function<void()>& run) {
  std::FILE* sink = std::tmpfile();
  if (!sink) return "(no temporary file to capture output)";
  {
    const OutputRedirect redirect(fileno(sink));
    run();
  }
  std::string text;
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) text += char(c);
  std::fclose(sink);
  return text;
}

}  // namespace fixtures
