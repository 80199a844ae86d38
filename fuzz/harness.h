#pragma once
// What every harness checks beyond the sanitizers: a decoder prints nothing, not even through
// Qt's message handler, gives a picture or says why not, and a picture it gives keeps the
// promises of imaging::Picture.

#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "imaging/decoders.h"
#include "tests/output_redirect.h"

namespace fuzz {

// stderr as it was at start-up, before libFuzzer may send fd 2 to /dev/null (-close_fd_mask):
// the harness's own findings and the sanitizer reports go there.
inline int report_fd = 2;
// Takes whatever a decoder writes to stdout or stderr.
inline int scratch_fd = -1;

[[noreturn]] inline void Fail(const char* what, const char* detail = "", std::size_t size = 0) {
  dprintf(report_fd, "\n==harness== %s\n", what);
  if (size > 0) {
    [[maybe_unused]] const ssize_t n = write(report_fd, detail, size);
    dprintf(report_fd, "\n");
  }
  std::abort();
}

// For LLVMFuzzerInitialize.
inline void Setup() {
  report_fd = dup(2);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(std::intptr_t(report_fd)));
  scratch_fd = memfd_create("decoder-output", 0);
  if (report_fd < 0 || scratch_fd < 0) Fail("cannot set up the output check");
  // The Qt readers silence Qt while they run; a message that gets past them is a finding.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    Fail("Qt message", text.constData(), std::size_t(text.size()));
  });
}

// Runs `decode` with stdout and stderr going to the scratch file; anything written fails.
template <typename Decode>
auto Silently(Decode decode) {
  fixtures::OutputRedirect redirect(scratch_fd);
  auto result = decode();
  redirect.Restore();
  if (lseek(scratch_fd, 0, SEEK_END) > 0) {
    char text[512];
    const ssize_t n = pread(scratch_fd, text, sizeof text, 0);
    Fail("the decoder printed:", text, n > 0 ? std::size_t(n) : 0);
  }
  return result;
}

// A picture and no refusal, or a refusal and no picture. Reads every pixel, so a buffer
// smaller than the picture claims trips AddressSanitizer. An opaque picture must hold 0xFF in
// every alpha byte; a pixel the decoder never wrote keeps the allocator's fill (or zero), so
// this also catches most of those.
inline void CheckResult(const imaging::DecodeResult& result) {
  const std::optional<imaging::Picture>& picture = result.picture;
  if (picture.has_value() != (result.refusal == imaging::Refusal::kNone)) {
    Fail(picture ? "a picture with a refusal" : "no picture and no refusal");
  }
  if (!picture) return;
  if (picture->width < 1 || picture->height < 1 || !picture->pixels ||
      std::uint64_t(picture->width) * std::uint64_t(picture->height) > imaging::kMaxPixels) {
    Fail("malformed picture");
  }
  std::uint32_t all = 0xFFFFFFFFu;
  for (int y = 0; y < picture->height; ++y) {
    const std::uint32_t* row = picture->row(y);
    for (int x = 0; x < picture->width; ++x) all &= row[x];
  }
  if (!picture->alpha && (all >> 24) != 0xFF)
    Fail("opaque picture with a pixel of alpha below 0xFF");
}

}  // namespace fuzz
