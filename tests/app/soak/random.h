#pragma once
// The soak's one source of randomness: every choice it makes comes from here, in order, so
// that a seed replays a run.

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>

namespace soak {

// A number from the environment, or `fallback` when it is unset or no number.
inline std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  return *end == '\0' ? value : fallback;
}

class Random {
 public:
  void Seed(std::uint64_t seed) {
    std::seed_seq seq{std::uint32_t(seed), std::uint32_t(seed >> 32)};
    rng_.seed(seq);
  }
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[std::size_t(Uniform(0, int(N) - 1))];
  }
  // Index by weight.
  int Weighted(std::initializer_list<int> weights) {
    int total = 0;
    for (int w : weights) total += w;
    int roll = Uniform(0, total - 1), index = 0;
    for (int w : weights) {
      if (roll < w) return index;
      roll -= w;
      ++index;
    }
    return index - 1;
  }

 private:
  std::mt19937 rng_;
};

}  // namespace soak
