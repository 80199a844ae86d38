// Peak resident memory with a picture loaded and highlighted, beyond the empty editor's,
// measured in a fresh child process so that nothing else the benchmark did counts: 24 MP
// with the 20 standing areas, 24 MP with one more area over the whole picture, and the
// largest picture accepted (2^28 pixels), which must also load and take gestures.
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
#include "zonemap/internal/control.h"

namespace bench {
namespace {

// The side of the largest picture accepted: 16384 x 16384 is 2^28 pixels.
constexpr int kLargestSide = 16384;

// A "VmRSS:"-style line of /proc/self/status, in kB; -1 when it is missing.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// What the child measured: memory in kB, the load (decode and the 20 area gestures) and the
// median create gesture, with its minor faults.
struct Peak {
  long baselineKb = 0, peakBeforeKb = 0, peakKb = 0;
  double loadMs = 0, createMs = 0;
  long createFaults = 0;
};

// How the child highlights: the 20 standing areas, or those and one over the whole picture.
enum class Areas { Standing, WholePicture };

// Runs this program as the child that loads the picture, and reads its figures.
std::optional<Peak> RunChild(const TestPicture& picture, Areas areas) {
  const std::optional<std::string> out =
      Capture({std::filesystem::read_symlink("/proc/self/exe").string(), "--memory-child",
               picture.path, areas == Areas::WholePicture ? "whole" : "standing"},
              300000);
  Peak peak;
  if (!out || !(std::istringstream(*out) >> peak.baselineKb >> peak.peakBeforeKb >> peak.peakKb >>
                peak.loadMs >> peak.createMs >> peak.createFaults))
    return std::nullopt;
  return peak;
}

std::string Mb(double kb) {
  return Fixed(kb / 1e3, 1) + " MB";
}

void Describe(const std::string& what, const Peak& peak) {
  Detail(what + ": resident at start " + Mb(double(peak.baselineKb)) + " (peak so far " +
         Mb(double(peak.peakBeforeKb)) + "), peak after load and highlight " +
         Mb(double(peak.peakKb)) + "; load with 20 areas " + Ms(peak.loadMs) + ", create " +
         Ms(peak.createMs) + " (" + std::to_string(peak.createFaults) + " minor faults)");
}

}  // namespace

int MemoryChildMain(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string path = argv[2];
  const bool whole = std::string(argv[3]) == "whole";
  gui::Init(argc, argv);
  imaging::EnableAllDecoders();
  Peak peak;
  bool loaded = false;
  {
    OffscreenEditor editor;
    QCoreApplication::processEvents();
    peak.baselineKb = StatusKb("VmRSS");
    peak.peakBeforeKb = StatusKb("VmHWM");
    const Stopwatch load;
    loaded = editor.Load(path, true);  // the picture and its 20 areas, each a gesture
    peak.loadMs = load.Read().wallMs;
    if (loaded) {
      const imaging::PictureId shown = zonemap::Record(editor::kPictureControl)->image;
      const CycleTimes creates = editor.CreateDelete(
          whole ? WholePictureBox(imaging::PictureWidth(shown), imaging::PictureHeight(shown))
                : kSmallBox,
          0, whole ? 1 : 7);
      peak.createMs = creates.create.Wall();
      peak.createFaults = long(creates.create.Faults());
      peak.peakKb = StatusKb("VmHWM");
      loaded = creates.kept;
    }
  }
  gui::ReleaseApplication();
  imaging::FreeAllPictures();
  if (!loaded) return 1;
  std::printf("%ld %ld %ld %.3f %.3f %ld\n", peak.baselineKb, peak.peakBeforeKb, peak.peakKb,
              peak.loadMs, peak.createMs, peak.createFaults);
  return 0;
}

void MemoryFigures(TestPictures& pictures, Report& report) {
  Section("Peak memory: a picture loaded and highlighted, beyond the empty editor");
  struct Case {
    Format format;
    int side;  // 0: the 24 MP picture
    Areas areas;
  };
  for (const Case& c :
       {Case{Format::Png, 0, Areas::Standing}, Case{Format::Jpeg, 0, Areas::Standing},
        Case{Format::Jpeg, 0, Areas::WholePicture},
        Case{Format::Jpeg, kLargestSide, Areas::Standing}}) {
    const TestPicture* picture =
        pictures.Get(c.format, c.side ? c.side : kWidth, c.side ? c.side : kHeight);
    if (!picture) return report.Fail("a test picture could not be written");
    const double pictureBytes = double(picture->pixels()) * 4;
    const std::string name = std::string(c.side ? "16384 x 16384 (2^28 pixels)" : "24 MP") + " " +
                             (c.format == Format::Png ? "PNG" : "JPEG");
    const bool whole = c.areas == Areas::WholePicture;
    const std::string areas = whole ? ", 20 areas and one over the whole picture" : ", 20 areas";
    Detail(picture->Describe() + areas);
    const std::optional<Peak> ours = RunChild(*picture, c.areas);
    if (!ours) return report.Fail("peak memory, " + name + areas + ": the child process failed");
    Describe("ours", *ours);
    const double grown = double(ours->peakKb - ours->baselineKb) * 1e3;
    const double ratio = grown / pictureBytes;
    const double goal = whole ? 2.1 : 1.25;
    const std::string pixels = "its pixels, " + Fixed(pictureBytes / 1e6, 0) + " MB";
    if (c.side) {
      // The largest picture must also take gestures as fast as any other.
      report.Add({"largest picture " + name + ": load, 20 areas, create box",
                  "+" + Fixed(grown / 1e6, 0) + " MB; load " + Ms(ours->loadMs) + ", create " +
                      Ms(ours->createMs),
                  pixels, Fixed(ratio, 2) + "x", "≤ 1.25x, create ≤ 2 ms",
                  Met(ratio <= goal && ours->createMs <= 2)});
    } else {
      report.Add({"peak memory, " + name + areas, "+" + Fixed(grown / 1e6, 0) + " MB", pixels,
                  Fixed(ratio, 2) + "x", "≤ " + Fixed(goal, 2) + "x", Met(ratio <= goal)});
    }
  }
}

}  // namespace bench
