/*
 * Carries out timed truncations and writes on a file through one descriptor, while Applied works
 * out in memory what a step makes of the content.
 */
#include "tests/app/soak/file_race.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace soak {

QByteArray Applied(QByteArray state, const FileRace::Write& write) {
  if (write.truncate >= 0) return state.left(write.truncate);
  if (state.size() < write.offset + write.bytes.size())
    state.resize(write.offset + write.bytes.size());
  return state.replace(write.offset, write.bytes.size(), write.bytes);
}

void RunFileRace(std::string path, std::vector<FileRace::Write> writes, std::atomic<int>* done) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  for (const FileRace::Write& write : writes) {
    if (fd < 0) break;
    std::this_thread::sleep_for(std::chrono::microseconds(write.pauseUs));
    const bool written =
        write.truncate >= 0 ? ::ftruncate(fd, write.truncate) == 0
                            : ::pwrite(fd, write.bytes.constData(), std::size_t(write.bytes.size()),
                                       write.offset) == write.bytes.size();
    if (!written) break;
    // Counted once the system call has returned, so a reader of the count may find the file
    // already one step further.
    ++*done;
  }
  if (fd >= 0) ::close(fd);
  *done = -1;
}

}  // namespace soak
