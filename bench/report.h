#pragma once
// Clocks, medians and the table of figures the benchmark prints at the end.

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Milliseconds on the monotonic clock since an arbitrary start.
double NowMs();
// Milliseconds of processor time the calling thread has used.
double ProcessCpuMs();

// Wall time, and the processor time spent on it: on a machine shared with other work the
// second shows what the code costs when the first also holds waits for the processor.
struct Elapsed {
  double wallMs = 0;
  double cpuMs = 0;
};

class Stopwatch {
 public:
  Stopwatch() : wall_(NowMs()), cpu_(ProcessCpuMs()) {}
  Elapsed Read() const { return {NowMs() - wall_, ProcessCpuMs() - cpu_}; }

 private:
  double wall_, cpu_;
};

struct Samples {
  std::vector<double> wall, cpu;

  void Add(Elapsed e) { wall.push_back(e.wallMs), cpu.push_back(e.cpuMs); }
  void Append(const Samples& more);
  std::size_t size() const { return wall.size(); }
  double Wall() const;  // medians
  double Cpu() const;
};

// Calls `once`, which measures one repetition, at least `minReps` and at most `maxReps`
// times; stops early once `budgetMs` of wall time is spent.
Samples Sample(int minReps, int maxReps, double budgetMs, const std::function<Elapsed()>& once);

double Median(std::vector<double> values);
// "median 1.23 ms over 40 (min 1.01 ms, max 2.50 ms); processor time median 1.10 ms", the
// last part only when processor times were taken.
std::string Summary(const Samples& samples);
// A median with its processor time: "2.08 ms (CPU 1.61)".
std::string WithCpu(const Samples& samples);

// Numbers with as many digits as they deserve: "0.412 ms", "12.3 ms", "640 ms".
std::string Ms(double ms);
std::string Fixed(double value, int decimals);

// One row of the final table. `met` is "yes", "NO" or a reason the figure is missing.
struct Figure {
  std::string name;
  std::string ours;
  std::string comparedWith;
  std::string ratio;
  std::string goal;
  std::string met;
};

inline std::string Met(bool met) {
  return met ? "yes" : "NO";
}

class Report {
 public:
  void Add(Figure figure);
  // Prints the table as Markdown with padded columns, readable as it is.
  void Print() const;

 private:
  std::vector<Figure> figures_;
};

// A section heading and the detail lines under it, printed as the run goes.
void Section(const std::string& title);
void Detail(const std::string& line);

}  // namespace bench
