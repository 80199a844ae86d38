// Peak resident memory with a 24 MP picture loaded and highlighted, beyond the empty editor's,
// measured in a fresh child process so that nothing else the benchmark did counts.
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/control_numbers.h"
#include "bench/figures.h"
#include "bench/offscreen_editor.h"
#include "bench/processes.h"
#include "gui/gui.h"
#include "imaging/loader.h"
#include "imaging/store.h"

namespace bench {
namespace {

// A "VmRSS:"-style line of /proc/self/status, in kB; -1 when it is missing.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

struct Peak {
  long baselineKb = 0, peakBeforeKb = 0, peakKb = 0;
};

std::optional<Peak> RunChild(const TestPicture& picture, bool reuse) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::optional<std::string> out =
      Capture({self, "--memory-child", picture.path, reuse ? "1" : "0"}, 120000);
  Peak peak;
  if (!out || !(std::istringstream(*out) >> peak.baselineKb >> peak.peakBeforeKb >> peak.peakKb))
    return std::nullopt;
  return peak;
}

}  // namespace

int MemoryChildMain(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string path = argv[2];
  const bool reuse = std::string(argv[3]) == "1";
  gui::Init(argc, argv);
  imaging::EnableAllDecoders();
  Peak peak;
  bool loaded = false;
  {
    OffscreenEditor editor;
    QCoreApplication::processEvents();
    peak.baselineKb = StatusKb("VmRSS");
    peak.peakBeforeKb = StatusKb("VmHWM");
    loaded = editor.Load(path, reuse);  // the picture and its 20 areas, each a gesture
    editor.Mode(editor::kCreateOption);
    editor.Drag({20, 20}, {120, 120});
    editor.Mode(editor::kDeleteOption);
    editor.Drag({70, 70}, {70, 70});
    peak.peakKb = StatusKb("VmHWM");
  }
  gui::ReleaseApplication();
  imaging::FreeAllPictures();
  if (!loaded) return 1;
  std::printf("%ld %ld %ld\n", peak.baselineKb, peak.peakBeforeKb, peak.peakKb);
  return 0;
}

void MemoryFigures(TestPictures& pictures, Report& report) {
  Section("Peak memory: a 24 MP picture loaded and highlighted, beyond the empty editor");
  const double pictureBytes = double(kWidth) * kHeight * 4;
  for (Format format : {Format::Png, Format::Jpeg}) {
    const TestPicture* picture = pictures.Get(format, kWidth, kHeight);
    if (!picture) continue;
    const std::string name = format == Format::Png ? "PNG" : "JPEG";
    std::optional<Peak> ours, literal;
    for (bool reuse : {true, false}) {
      const std::optional<Peak> peak = RunChild(*picture, reuse);
      if (!peak) {
        Detail(name + (reuse ? ", ours" : ", literal") + ": the child process failed");
        continue;
      }
      Detail(name + (reuse ? ", ours:    " : ", literal: ") + "resident at start " +
             Fixed(peak->baselineKb / 1e3, 1) + " MB (peak so far " +
             Fixed(peak->peakBeforeKb / 1e3, 1) + " MB), peak after load and highlight " +
             Fixed(peak->peakKb / 1e3, 1) + " MB");
      (reuse ? ours : literal) = peak;
    }
    if (!ours) continue;
    const double grown = (ours->peakKb - ours->baselineKb) * 1e3;
    const double ratio = grown / pictureBytes;
    report.Add({"peak memory, 24 MP " + name + " loaded + highlighted",
                "+" + Fixed(grown / 1e6, 0) + " MB",
                "its pixels, 24M x 4 bytes = " + Fixed(pictureBytes / 1e6, 0) + " MB",
                Fixed(ratio, 2) + "x", "≤ 2.5x", Met(ratio <= 2.5)});
  }
}

}  // namespace bench
