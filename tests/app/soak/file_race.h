#pragma once
// Another program changing the picture file while the editor reads it.

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <string>
#include <vector>

namespace soak {

// What the other program does to the file: its steps, each a pause in microseconds and
// a truncation to `truncate` bytes (when not negative) or a write at an offset, and the
// states the file passes through between the steps, the first being the one it starts in.
struct FileRace {
  struct Write {
    int pauseUs = 0;
    qsizetype truncate = -1;
    qsizetype offset = 0;
    QByteArray bytes;
  };
  std::vector<Write> writes;
  std::vector<QByteArray> states;
  std::string what;
};

// The file content after one write.
QByteArray Applied(QByteArray state, const FileRace::Write& write);

// Runs in another thread: plain system calls on the file, nothing of Qt. Counts the steps
// done in `done`, and ends it at -1.
void RunFileRace(std::string path, std::vector<FileRace::Write> writes, std::atomic<int>* done);

}  // namespace soak
