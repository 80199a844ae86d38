#pragma once
// Clocks, medians and the table of figures the benchmark prints at the end.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Milliseconds on the monotonic clock since an arbitrary start.
double NowMs();
// Milliseconds of processor time the calling thread has used.
double ProcessCpuMs();
// Minor page faults the process has taken: each fresh page of memory touched costs one.
long MinorFaults();

// Wall time, and the processor time spent on it: on a machine shared with other work the
// second shows what the code costs when the first also holds waits for the processor.
struct Elapsed {
  double wallMs = 0;
  double cpuMs = 0;
  long faults = 0;  // minor page faults of the process meanwhile
};

class Stopwatch {
 public:
  Stopwatch() : faults_(MinorFaults()), wall_(NowMs()), cpu_(ProcessCpuMs()) {}
  Elapsed Read() const {
    const double wall = NowMs() - wall_, cpu = ProcessCpuMs() - cpu_;
    return {wall, cpu, MinorFaults() - faults_};
  }

 private:
  long faults_;
  double wall_, cpu_;
};

struct Samples {
  std::vector<double> wall, cpu, faults;
  int failed = 0;  // runs that gave no figure

  void Add(Elapsed e) {
    wall.push_back(e.wallMs), cpu.push_back(e.cpuMs), faults.push_back(double(e.faults));
  }
  void Add(const std::optional<Elapsed>& run) { run ? Add(*run) : void(++failed); }
  void Append(const Samples& more);
  std::size_t size() const { return wall.size(); }
  double Wall() const;  // medians
  double Cpu() const;
  double Faults() const;
};

// Calls `once`, which measures one repetition, `reps` times.
Samples Sample(int reps, const std::function<Elapsed()>& once);

double Median(std::vector<double> values);
// "median 1.23 ms over 40 (min 1.01 ms, max 2.50 ms); processor time median 1.10 ms; minor
// faults median 12 (max 40)", the last parts only when processor times and faults were taken,
// and how many runs failed if any did.
std::string Summary(const Samples& samples);
// A median with its processor time and minor faults: "2.08 ms (CPU 1.61, 12 faults)".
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
  // A line printed under the table: what the machine itself costs, to read the figures by.
  void Note(std::string line);
  // A figure that could not be measured: said under the table, and the run fails.
  void Fail(const std::string& why);
  bool failed() const { return failed_; }
  // Prints the table as Markdown with padded columns, readable as it is, then the notes.
  void Print() const;

 private:
  std::vector<Figure> figures_;
  std::vector<std::string> notes_;
  bool failed_ = false;
};

// A section heading and the detail lines under it, printed as the run goes.
void Section(const std::string& title);
void Detail(const std::string& line);

}  // namespace bench
