// zonemap-bench: the editor's performance figures, each measured beside what it is compared
// with in the same run, then printed as one table with its goals. A missed goal is reported,
// never an error; a figure that could not be measured at all makes the run fail.
//
//   zonemap-bench [--small] [gesture] [lines] [decode] [memory] [startup]
//
// runs the named sections, all by default; --small makes every test picture a tenth of its
// sides, for a run of seconds that checks that the benchmark still works.
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "bench/figures.h"
#include "gui/gui.h"
#include "imaging/loader.h"
#include "imaging/store.h"

namespace {

std::string FirstLine(const char* path, const std::string& prefix = {}) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "?";
}

void PrintMachine() {
  std::string cpu = FirstLine("/proc/cpuinfo", "model name");
  if (const std::size_t colon = cpu.find(": "); colon != std::string::npos) cpu.erase(0, colon + 2);
  std::printf("machine: %ld processors, %s; transparent huge pages: %s; load average %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), cpu.c_str(), bench::HugePageMode().c_str(),
              FirstLine("/proc/loadavg").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Qt wants a private runtime folder, and the in-process editor runs offscreen.
  std::optional<QTemporaryDir> runtime;
  if (!std::getenv("XDG_RUNTIME_DIR") && runtime.emplace().isValid()) {
    QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit().constData(), 1);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc >= 2 && std::string(argv[1]) == "--memory-child")
    return bench::MemoryChildMain(argc, argv);

  const std::set<std::string> known = {"gesture", "lines", "decode", "memory", "startup"};
  std::set<std::string> sections(argv + 1, argv + argc);
  const bool small = sections.erase("--small");
  for (const std::string& s : sections) {
    if (!known.count(s)) {
      std::fprintf(
          stderr, "usage: zonemap-bench [--small] [gesture] [lines] [decode] [memory] [startup]\n");
      return 2;
    }
  }
  const auto wanted = [&](const char* name) { return sections.empty() || sections.count(name); };

  const double start = bench::NowMs();
  PrintMachine();
  if (small) std::printf("small test pictures: the figures mean nothing\n");
  gui::Init(argc, argv);
  imaging::EnableAllDecoders();
  bench::Report report;
  {
    bench::TestPictures pictures(small);
    if (!pictures.ok()) {
      std::fprintf(stderr, "zonemap-bench: no temporary folder for the test pictures\n");
      return 1;
    }
    if (wanted("decode")) bench::FreshMemoryFigures(report);
    if (wanted("gesture")) bench::GestureFigures(pictures, report);
    if (wanted("lines")) bench::LineFigures(pictures, report);
    if (wanted("decode")) bench::DecodeFigures(pictures, report);
    if (wanted("memory")) bench::MemoryFigures(pictures, report);
  }
  if (wanted("startup")) bench::StartupFigures(report);

  std::printf("\n");
  report.Print();
  std::printf("\nfinished in %.0f s; ", (bench::NowMs() - start) / 1000);
  PrintMachine();
  gui::ReleaseApplication();
  imaging::FreeAllPictures();
  return report.failed() ? 1 : 0;
}
