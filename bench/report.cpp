/*
 * Reads the clocks and counters, reduces repeated runs to medians and prints the results as text.
 * Measurements gather in Samples, which Summary and WithCpu turn into cells and detail lines.
 * Section and Detail print at once, while a Report holds its rows and notes until Print, because
 * the column widths depend on all rows. Printed output is flushed so that it appears in step with
 * the run even through a pipe.
 */
#include "bench/report.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace bench {

double NowMs() {
  using namespace std::chrono;
  // The steady clock does not follow changes of the system time, so a difference of two readings
  // is never negative.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuMs() {
  timespec t{};
  // This clock adds up all threads of the process and stands still while they sleep.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long MinorFaults() {
  rusage usage{};
  // RUSAGE_SELF leaves out child processes; the faults of a started program come from wait4
  // instead.
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double Samples::Faults() const {
  return Median(faults);
}

double Samples::Wall() const {
  return Median(wall);
}
double Samples::Cpu() const {
  return Median(cpu);
}

// Joins the single runs rather than their medians, so a later median weighs each run alike. `more`
// must be another object, as a vector cannot insert a range of itself.
void Samples::Append(const Samples& more) {
  failed += more.failed;
  wall.insert(wall.end(), more.wall.begin(), more.wall.end());
  cpu.insert(cpu.end(), more.cpu.begin(), more.cpu.end());
  faults.insert(faults.end(), more.faults.begin(), more.faults.end());
}

Samples Sample(int reps, const std::function<Elapsed()>& once) {
  Samples samples;
  for (int i = 0; i < reps; ++i) samples.Add(once());
  return samples;
}

// Takes a copy because sorting reorders it. For 4, 1, 3, 2 the sorted middle pair is 2 and 3,
// which gives 2.5; an empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Ms(double ms) {
  // The unrounded value picks the digits: 0.4123 gives "0.412 ms", 12.34 gives "12.3 ms", and
  // 9.996 still gets two decimals and reads "10.00 ms".
  const int decimals = ms < 1 ? 3 : ms < 10 ? 2 : ms < 100 ? 1 : 0;
  return Fixed(ms, decimals) + " ms";
}

std::string Summary(const Samples& samples) {
  const std::vector<double>& ms = samples.wall;
  const std::string failed =
      samples.failed ? ", and " + std::to_string(samples.failed) + " failed run(s)" : "";
  // Leaves before minmax_element, whose results could not be dereferenced for an empty list.
  if (ms.empty()) return "no samples" + failed;
  const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
  return "median " + Ms(Median(ms)) + " over " + std::to_string(ms.size()) + " (min " + Ms(*low) +
         ", max " + Ms(*high) + ")" +
         (samples.cpu.empty() ? "" : "; processor time median " + Ms(samples.Cpu())) +
         (samples.faults.empty()
              ? ""
              : "; minor faults median " + Fixed(samples.Faults(), 0) + " (max " +
                    Fixed(*std::max_element(samples.faults.begin(), samples.faults.end()), 0) +
                    ")") +
         failed;
}

std::string WithCpu(const Samples& samples) {
  const std::string cpu = Ms(samples.Cpu());
  const std::string faults =
      samples.faults.empty() ? "" : ", " + Fixed(samples.Faults(), 0) + " faults";
  // Cuts the three characters " ms" off the processor time: "1.61 ms" becomes "1.61".
  return Ms(samples.Wall()) + " (CPU " + cpu.substr(0, cpu.size() - 3) + faults + ")";
}

void Report::Add(Figure figure) {
  figures_.push_back(std::move(figure));
}

void Report::Note(std::string line) {
  notes_.push_back(std::move(line));
}

// Says it twice, at once among the details and again under the table; nothing sets the flag back.
void Report::Fail(const std::string& why) {
  Detail("not measured: " + why);
  Note("not measured: " + why);
  failed_ = true;
}

void Report::Print() const {
  using Cells = std::array<std::string, 6>;
  // The headings are row 0, so they count towards the column widths as well.
  std::vector<Cells> rows = {{"case", "ours", "compared with", "ratio", "goal", "met?"}};
  for (const Figure& f : figures_)
    rows.push_back({f.name, f.ours, f.comparedWith, f.ratio, f.goal, f.met});

  // Widths in characters, not bytes: the goals hold a few multi-byte signs.
  const auto width = [](const std::string& s) {
    // In UTF-8 every byte after the first of a character has 10 as its top bits. "≤ 250 ms" is 10
    // bytes but counts as 8.
    return std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; });
  };
  std::array<long, 6> widths{};
  for (const Cells& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], width(row[c]));

  const auto print = [&](const Cells& row) {
    std::string line = "|";
    for (std::size_t c = 0; c < row.size(); ++c)
      line += ' ' + row[c] + std::string(std::size_t(widths[c] - width(row[c])), ' ') + " |";
    std::printf("%s\n", line.c_str());
  };
  print(rows[0]);
  std::string rule = "|";
  // The 2 stands for the space on either side of a cell, which keeps the rule as long as the rows.
  for (long w : widths) rule += std::string(std::size_t(w) + 2, '-') + '|';
  std::printf("%s\n", rule.c_str());
  for (std::size_t r = 1; r < rows.size(); ++r) print(rows[r]);
  if (!notes_.empty()) std::printf("\n");
  for (const std::string& note : notes_) std::printf("%s\n", note.c_str());
  std::fflush(stdout);
}

void Section(const std::string& title) {
  std::printf("\n== %s ==\n", title.c_str());
  std::fflush(stdout);
}

void Detail(const std::string& line) {
  std::printf("  %s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace bench
