// zonemap-ledger: each speed and memory mechanism switched off beside switched on, in one run,
// taken in turns so that a change in the machine's load touches each side alike. Its figures
// decide which mechanism stays (docs/performance-ledger.md).
#include <png.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/control_numbers.h"
#include "bench/figures.h"
#include "bench/offscreen_editor.h"
#include "gui/gui.h"
#include "imaging/argb_rows.h"
#include "imaging/loader.h"
#include "imaging/picture.h"
#include "imaging/picture_memory.h"
#include "imaging/store.h"
#include "zonemap/internal/tint.h"

// The page-committing helper thread commits with MADV_POPULATE_WRITE. Refusing that advice
// here leaves it idle, as on a kernel without the facility: loads then run as they will with
// the thread gone.
namespace {
bool refusePopulate = false;
}
// Defined in the program itself, this is found ahead of the C library's madvise. Other advice goes
// on by raw system call, since calling madvise would come back to this function; syscall keeps the
// usual contract of -1 with errno set.
extern "C" int madvise(void* at, std::size_t length, int advice) {
#ifdef MADV_POPULATE_WRITE
  if (refusePopulate && advice == MADV_POPULATE_WRITE) {
    errno = EINVAL;
    return -1;
  }
#endif
  return int(syscall(SYS_madvise, at, length, advice));
}

namespace bench {
namespace {

// The key carries its colon, and the + 1 steps over the tab after it; atol skips the padding and
// stops before the unit. A line "VmRSS:   20480 kB" gives 20480; -1 means that no line starts with
// the key.
long StatusKb(const char* key) {
  std::ifstream file("/proc/self/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  }
  return -1;
}

// One way to run: a name and what sets it up before each repetition.
struct Setting {
  std::string name;
  // Runs before the clock starts. The settings alternate, so each has to set every switch it
  // depends on.
  std::function<void()> before;
};

// Runs `once` under each setting in turns, `rounds` times, and prints the medians side by side
// with their ratio to the first setting.
void SideBySide(const std::string& what, const std::vector<Setting>& settings, int rounds,
                const std::function<Elapsed()>& once) {
  std::vector<Samples> samples(settings.size());
  // With 7 rounds each setting runs 8 times, and its first time is dropped.
  for (int round = -1; round < rounds; ++round) {  // round -1 warms up
    for (std::size_t i = 0; i < settings.size(); ++i) {
      settings[i].before();
      const Elapsed e = once();
      if (round >= 0) samples[i].Add(e);
    }
  }
  Detail(what);
  for (std::size_t i = 0; i < settings.size(); ++i) {
    Detail("  " + settings[i].name + ": " + WithCpu(samples[i]) + "  ratio to first " +
           Fixed(samples[i].Wall() / samples[0].Wall(), 2) + " (CPU " +
           Fixed(samples[i].Cpu() / samples[0].Cpu(), 2) + ")");
  }
}

Elapsed Load(const TestPicture& picture) {
  const Stopwatch stopwatch;
  std::optional<imaging::Picture> decoded = imaging::ReadPicture(picture.path.c_str());
  const Elapsed e = stopwatch.Read();
  if (!decoded) std::fprintf(stderr, "load failed: %s\n", picture.path.c_str());
  return e;  // the picture is freed here, after the clock stopped
}

void Loads(TestPictures& pictures) {
  Section("Loads: freed-picture pool, huge-page advice, page-committing thread");
  // Builds the step that sets all three switches for one load. Without the pool, kept pixels are
  // given back first; with it, the load may reuse what the turn before freed.
  const auto with = [](bool pool, bool huge, bool thread) {
    // Captured by value, since the parameters are gone by the time SideBySide calls this.
    return [=] {
      if (!pool) imaging::ReleaseKeptPixels();
      imaging::SetHugePagesOffered(huge);
      refusePopulate = !thread;
    };
  };
  // Pairs that differ in one switch isolate it: second against first the thread, third against
  // second the huge pages, fourth against second and fifth against first the pool.
  const std::vector<Setting> settings = {
      {"as built (pool, huge pages, thread)", with(true, true, true)},
      {"pool, huge pages, no thread", with(true, true, false)},
      {"pool, no huge pages, no thread", with(true, false, false)},
      {"fresh memory, huge pages, no thread", with(false, true, false)},
      {"fresh memory, huge pages, thread", with(false, true, true)},
      {"fresh memory, no huge pages, no thread", with(false, false, false)},
  };
  for (const auto& [w, h, rounds] : {std::tuple{1920, 1080, 15}, std::tuple{kWidth, kHeight, 7}}) {
    for (Format format : {Format::Jpeg, Format::Png}) {
      const TestPicture* picture = pictures.Get(format, w, h);
      if (!picture) continue;
      SideBySide("load " + picture->Describe(), settings, rounds, [&] { return Load(*picture); });
    }
  }
  // The last setting leaves huge pages off and the populate advice refused; later sections run in
  // the same process and need both put back.
  imaging::SetHugePagesOffered(imaging::SystemOffersHugePages());
  refusePopulate = false;
}

// The pool's memory: resident after a 24 MP picture is freed, with the pool and without.
void PoolMemory(TestPictures& pictures) {
  Section("Memory the pool keeps after a 24 MP picture is freed");
  const TestPicture* picture = pictures.Get(Format::Jpeg, kWidth, kHeight);
  if (!picture) return;
  imaging::ReleaseKeptPixels();
  const long before = StatusKb("VmRSS:");
  { std::optional<imaging::Picture> p = imaging::ReadPicture(picture->path.c_str()); }
  // Kept minus before is what the pool holds on to; released minus before is what stays resident
  // even with the pool emptied.
  const long kept = StatusKb("VmRSS:");
  imaging::ReleaseKeptPixels();
  const long released = StatusKb("VmRSS:");
  Detail("resident before " + std::to_string(before / 1024) + " MB, after the free with the pool " +
         std::to_string(kept / 1024) + " MB, pool given back " + std::to_string(released / 1024) +
         " MB");
}

// libpng reading a 24-bit file into 0xAARRGGBB rows, the two ways: libpng's own reordering
// straight into the picture, or a row of samples turned into pixels by the row converter.
bool PngRows(png_structp png, png_infop info, std::FILE* file, imaging::Picture& picture,
             bool converter, std::vector<std::uint8_t>& samples) {
  // libpng reports an error by jumping back here, which returns false. The row buffer belongs to
  // the caller because such a jump runs no destructors: a vector must not be made below this line.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  // These bring 16-bit, palette and gray files to 8-bit RGB too. None drops an alpha channel, so
  // the file must have none for a row to hold three bytes a pixel.
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_gray_to_rgb(png);
  // Samples 10 20 30 (hex) become the bytes 30 20 10 FF, which a little-endian machine reads as
  // 0xFF102030.
  if (!converter) {
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  // Must follow the transformations, because the row size depends on them: 1920 pixels take 5760
  // bytes as RGB and 7680 with the filler.
  png_read_update_info(png, info);
  samples.resize(png_get_rowbytes(png, info));
  for (int y = 0; y < picture.height; ++y) {
    if (converter) {
      png_read_row(png, samples.data(), nullptr);
      imaging::RgbToArgb(samples.data(), picture.row(y), std::size_t(picture.width));
    } else {
      png_read_row(png, reinterpret_cast<png_bytep>(picture.row(y)), nullptr);
    }
  }
  return true;
}

// The clock covers opening the file, libpng's setup and teardown and the rows, for both ways
// alike. The row buffer is new in each call, so its allocation counts too.
Elapsed PngInto(const TestPicture& picture, imaging::Picture& into, bool converter) {
  const Stopwatch stopwatch;
  std::FILE* file = std::fopen(picture.path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> samples;
  PngRows(png, info, file, into, converter, samples);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return stopwatch.Read();
}

void PngConverter(TestPictures& pictures) {
  Section("PNG row converter: libpng's own reordering against a row of samples converted");
  for (const auto& [w, h, rounds] : {std::tuple{1920, 1080, 15}, std::tuple{kWidth, kHeight, 7}}) {
    const TestPicture* picture = pictures.Get(Format::Png, w, h);
    if (!picture) continue;
    std::optional<imaging::Picture> into = imaging::AllocatePicture(w, h, false);
    std::memset(into->pixels.get(), 0, std::size_t(w) * h * 4);  // committed: decoding alone
    bool converter = true;
    SideBySide("decode " + picture->Describe() + " into committed memory",
               {{"row converter", [&] { converter = true; }},
                {"libpng reordering", [&] { converter = false; }}},
               rounds, [&] { return PngInto(*picture, *into, converter); });
  }
}

void VectorTint() {
  Section("Tint: the vector paths against the portable loop (compiled as the product is)");
  const std::size_t count = std::size_t(kWidth) * kHeight;
  // Filling both vectors touches their pages now, so no run pays for first-touch faults.
  std::vector<std::uint32_t> pixels(count, 0xFF405060u), copy(count);
  zonemap::TintRunFunction run = zonemap::TintRun;
  const std::vector<Setting> settings = {
      {"vector (TintRun)", [&] { run = zonemap::TintRun; }},
      {"portable loop", [&] { run = zonemap::TintRunPortable; }},
      {"memcpy of the same pixels", [&] { run = nullptr; }},
  };
  SideBySide("whole 24 MP picture", settings, 9, [&] {
    const Stopwatch stopwatch;
    if (run) {
      run(pixels.data(), std::int64_t(count), 40);
    } else {
      std::memcpy(copy.data(), pixels.data(), count * 4);
    }
    // Tells the compiler that both buffers may be read here; otherwise it could drop the memcpy,
    // whose result nothing uses.
    asm volatile("" : : "r"(pixels.data()), "r"(copy.data()) : "memory");
    return stopwatch.Read();
  });
  SideBySide("100 x 100 box in a 24 MP picture", settings, 41, [&] {
    const Stopwatch stopwatch;
    for (int y = 0; y < 100; ++y) {
      // The box covers rows and columns 100 to 199. Its rows lie kWidth pixels apart, while the
      // copy packs them 400 bytes apart.
      std::uint32_t* row = pixels.data() + std::size_t(100 + y) * kWidth + 100;
      if (run) {
        run(row, 100, 40);
      } else {
        std::memcpy(copy.data() + std::size_t(y) * 100, row, 400);
      }
    }
    asm volatile("" : : "r"(pixels.data()), "r"(copy.data()) : "memory");
    return stopwatch.Read();
  });
}

// The whole-picture backup the pieces replace: a copy of the untinted picture made at every
// load, in fresh memory.
void WholeBackup(TestPictures& pictures) {
  Section("Tint backup: a whole copy at each load, in place of pieces saved as they are tinted");
  const TestPicture* picture = pictures.Get(Format::Jpeg, kWidth, kHeight);
  if (!picture) return;
  std::optional<imaging::Picture> decoded = imaging::ReadPicture(picture->path.c_str());
  const std::size_t bytes = std::size_t(kWidth) * kHeight * 4;
  bool huge = true;
  SideBySide("copy of 24 MP into fresh memory",
             {{"huge-page advice", [&] { huge = true; }}, {"plain pages", [&] { huge = false; }}},
             7, [&] {
               const Stopwatch stopwatch;
               // A new mapping in each run makes the copy pay for its page faults. The advice has
               // to come before memcpy, which is the first to touch the pages.
               std::uint8_t* at = imaging::MapHugeAligned(bytes);
               if (huge) madvise(at, bytes, MADV_HUGEPAGE);
               std::memcpy(at, decoded->pixels.get(), bytes);
               const Elapsed e = stopwatch.Read();
               munmap(at, bytes);
               return e;
             });
}

void Gestures(TestPictures& pictures) {
  Section("Gestures on 24 MP JPEG with 20 areas (reuse on)");
  const TestPicture* picture = pictures.Get(Format::Jpeg, kWidth, kHeight);
  if (!picture) return;
  OffscreenEditor editor;
  // Draws an area, timing only the release that creates it, then deletes it with a click at
  // `inside`, so the next cycle meets the same areas. `inside` has to lie in the new area and
  // clear of the standing ones.
  const auto cycle = [&](QPoint from, QPoint to, QPoint inside) {
    editor.Mode(editor::kCreateOption);
    editor.Press(from);
    const Elapsed create = editor.TimedRelease(to);
    editor.Mode(editor::kDeleteOption);
    editor.Press(inside);
    editor.TimedRelease(inside);
    return create;
  };
  bool huge = true;
  const std::vector<Setting> settings = {
      {"huge-page advice", [&] { huge = true; }},
      {"no huge-page advice", [&] { huge = false; }},
  };
  // Gives each repetition a newly loaded picture with the standing areas alone. It runs before the
  // timed release, so its cost stays out of the figures.
  const auto load = [&] {
    imaging::SetHugePagesOffered(huge);
    imaging::ReleaseKeptPixels();
    editor.Load(picture->path, true);
  };
  SideBySide("first whole-picture box after a load (saves every piece)", settings, 5, [&] {
    load();
    // The corners lie just outside the picture, so the box covers it all. The standing areas end
    // at 1110 x 800, well short of the click that deletes.
    return cycle({-1, -1}, {kWidth, kHeight}, {kWidth - 10, kHeight - 10});
  });
  SideBySide("later whole-picture box (after one untimed)", settings, 5, [&] {
    load();
    cycle({-1, -1}, {kWidth, kHeight}, {kWidth - 10, kHeight - 10});
    return cycle({-1, -1}, {kWidth, kHeight}, {kWidth - 10, kHeight - 10});
  });
  SideBySide("100 x 100 box (after one untimed)", settings, 11, [&] {
    load();
    // The box ends at x = 120 and the first standing area starts at 160, so the click at its
    // middle meets no other area.
    cycle({20, 20}, {120, 120}, {70, 70});
    return cycle({20, 20}, {120, 120}, {70, 70});
  });
  imaging::SetHugePagesOffered(imaging::SystemOffersHugePages());
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  // Lives until main returns, since the folder is deleted with this object; it is made only when
  // the variable is unset.
  std::optional<QTemporaryDir> runtime;
  if (!std::getenv("XDG_RUNTIME_DIR") && runtime.emplace().isValid()) {
    QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit().constData(), 1);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  gui::Init(argc, argv);
  imaging::EnableAllDecoders();
  const std::string only = argc > 1 ? argv[1] : "";
  // Without an argument every section runs; a name that matches none runs nothing, and the exit
  // code is still 0.
  const auto wanted = [&](const char* name) { return only.empty() || only == name; };
  {
    bench::TestPictures pictures;
    if (wanted("loads")) bench::Loads(pictures);
    if (wanted("pool")) bench::PoolMemory(pictures);
    if (wanted("png")) bench::PngConverter(pictures);
    if (wanted("tint")) bench::VectorTint();
    if (wanted("backup")) bench::WholeBackup(pictures);
    if (wanted("gestures")) bench::Gestures(pictures);
  }
  gui::ReleaseApplication();
  imaging::FreeAllPictures();
  return 0;
}
