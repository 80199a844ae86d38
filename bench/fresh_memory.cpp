// What fresh memory costs on this machine: the first write to each page of a new mapping, in
// 4 KB pages and in huge pages, beside writing the same memory again. Every decode figure
// holds a picture's worth of such writes.
#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <optional>

#include "bench/figures.h"

namespace bench {
namespace {

constexpr std::size_t kBytes = std::size_t{96} << 20;  // a 24 MP picture
constexpr std::size_t kHugePage = std::size_t{2} << 20;

struct Touch {
  Elapsed first, again;
};

// One write to every 4 KB page of a fresh mapping, then a memset of it all.
std::optional<Touch> TouchFresh(bool huge) {
  void* mapped = ::mmap(nullptr, kBytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  const auto address = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (address + kHugePage - 1) / kHugePage * kHugePage;
  volatile std::uint8_t* at = static_cast<std::uint8_t*>(mapped) + (aligned - address);
  ::madvise(const_cast<std::uint8_t*>(at), kBytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  Touch touch;
  const Stopwatch first;
  for (std::size_t i = 0; i < kBytes; i += 4096) at[i] = 1;
  touch.first = first.Read();
  const Stopwatch again;
  std::memset(const_cast<std::uint8_t*>(at), 2, kBytes);
  asm volatile("" : : "r"(at) : "memory");
  touch.again = again.Read();
  ::munmap(mapped, kBytes + kHugePage);
  return touch;
}

double PerMb(double ms) {
  return ms / double(kBytes >> 20);
}

}  // namespace

std::string HugePageMode() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  if (!std::getline(file, modes)) return "none";
  const std::size_t open = modes.find('['), close = modes.find(']');
  return open < close && close != std::string::npos ? modes.substr(open + 1, close - open - 1)
                                                    : modes;
}

void FreshMemoryFigures(Report& report) {
  Section("Fresh memory on this machine: first write to each page of 96 MB");
  Samples small, huge, warm;
  std::optional<Elapsed> firstHuge;
  for (int rep = 0; rep < 5; ++rep) {
    if (const std::optional<Touch> t = TouchFresh(false)) small.Add(t->first), warm.Add(t->again);
    if (const std::optional<Touch> t = TouchFresh(true)) {
      if (!firstHuge) firstHuge = t->first;
      huge.Add(t->first);
    }
  }
  if (small.size() == 0 || huge.size() == 0) return Detail("no memory to measure");
  Detail("4 KB pages: " + Summary(small));
  Detail("huge pages (advised): " + Summary(huge));
  Detail("writing the same memory again: " + Summary(warm));
  report.Note("fresh memory on this machine, per MB: 4 KB pages " + Fixed(PerMb(small.Wall()), 2) +
              " ms (" + Fixed(small.Faults() / double(kBytes >> 20), 0) + " faults), huge pages " +
              Fixed(PerMb(huge.Wall()), 3) + " ms (the first time " +
              Fixed(PerMb(firstHuge->wallMs), 3) + " ms), writing it again " +
              Fixed(PerMb(warm.Wall()), 3) + " ms; transparent huge pages: " + HugePageMode());
}

}  // namespace bench
