// A seeded soak: random user input driven through Qt, the GUI layer's event queue and the
// editor's event handling, with the editor's invariants checked after every event.
//
// ZM_SOAK_SEED and ZM_SOAK_EVENTS choose the seed and the number of events; a failure names
// both, so that the run can be replayed. ZM_SOAK_TRACE=1 prints every step and event.
// clang-format off
//   ZM_SOAK_EVENTS=1000000 QT_QPA_PLATFORM=offscreen build/tests/app/test_app --gtest_filter='Soak.*'
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "tests/app/soak/soak.h"

namespace {

using soak::EnvNumber;
using soak::kDefaultEvents;
using soak::kDefaultSeed;
using soak::Soak;

TEST_F(Soak, RandomEventsKeepTheEditorConsistent) {
  const std::uint64_t seed = EnvNumber("ZM_SOAK_SEED", kDefaultSeed);
  const std::uint64_t events = EnvNumber("ZM_SOAK_EVENTS", kDefaultEvents);
  random_.Seed(seed);
  const auto start = std::chrono::steady_clock::now();
  CheckState();
  for (event_ = 0; event_ < events && violation_.empty(); ++event_) {
    Step();
    if (violation_.empty() && model_.pictureChanged) {
      model_.pictureChanged = false;
      CheckPicture();
    }
    if (events >= 50000 && (event_ + 1) % (events / 20) == 0) Progress(event_ + 1, start);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!violation_.empty()) {
    std::ostringstream trace;
    for (const std::string& step : trace_) trace << "\n  " << step;
    ADD_FAILURE() << "seed " << seed << ", event " << event_ << " of " << events << ": "
                  << violation_ << "\nReplay: ZM_SOAK_SEED=" << seed << " ZM_SOAK_EVENTS=" << event_
                  << "\nLatest steps:" << trace.str();
    return;
  }
  std::printf(
      "Soak: %llu events, seed %llu, 0 invariant violations, %.1f s (%llu areas created, %llu "
      "moved, %llu deleted, %llu gestures without effect, %llu loads, %llu cancelled, %llu "
      "file changes (%llu during a gesture), %llu code edits, %llu moves and deletes of an area "
      "with its line and %llu of one without, %llu full picture checks, %llu painted checks)\n",
      static_cast<unsigned long long>(events), static_cast<unsigned long long>(seed), seconds,
      static_cast<unsigned long long>(stats_.creates),
      static_cast<unsigned long long>(stats_.moves),
      static_cast<unsigned long long>(stats_.deletes),
      static_cast<unsigned long long>(stats_.misses), static_cast<unsigned long long>(stats_.loads),
      static_cast<unsigned long long>(stats_.loadsCancelled),
      static_cast<unsigned long long>(stats_.fileChanges),
      static_cast<unsigned long long>(stats_.fileRaces),
      static_cast<unsigned long long>(stats_.codeEdits),
      static_cast<unsigned long long>(stats_.withLine),
      static_cast<unsigned long long>(stats_.withoutLine),
      static_cast<unsigned long long>(stats_.fullPictureChecks),
      static_cast<unsigned long long>(stats_.paintChecks));
}

}  // namespace
