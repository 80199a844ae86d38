#include "imaging/loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace imaging {
namespace {

std::vector<Decoder>& Enabled() {
  static std::vector<Decoder> enabled;
  return enabled;
}

// Reads of the same file before giving up on one that keeps changing.
constexpr int kAttempts = 4;

DecodeResult Run(Decoder decoder, const Input& file) {
  switch (decoder) {
    case Decoder::Jpeg:
      return DecodeJpeg(file);
    case Decoder::Jpeg2000:
      return DecodeJpeg2000(file);
    case Decoder::Png:
      return DecodePng(file);
    case Decoder::Tiff:
      return DecodeTiff(file);
    case Decoder::Tga:
      return DecodeTga(file);
  }
  return NotRecognised();
}

}  // namespace

void EnableDecoder(Decoder decoder) {
  auto& enabled = Enabled();
  if (std::find(enabled.begin(), enabled.end(), decoder) == enabled.end()) {
    enabled.push_back(decoder);
  }
}

void DisableAllDecoders() {
  Enabled().clear();
}

std::vector<Decoder> EnabledDecoders() {
  return Enabled();
}

void EnableAllDecoders() {
  for (Decoder d : {Decoder::Jpeg, Decoder::Jpeg2000, Decoder::Png, Decoder::Tiff, Decoder::Tga}) {
    EnableDecoder(d);
  }
}

std::optional<Picture> DecodePicture(const Input& file) {
  const Bytes start = file.Get(0, 2);
  if (start.size() == 2 && start[0] == 'B' && start[1] == 'M') return DecodeBmp(file).picture;
  DecodeResult icon = DecodeIcon(file);
  if (icon.recognised) return std::move(icon.picture);
  for (Decoder decoder : Enabled()) {
    DecodeResult result = Run(decoder, file);
    if (result.recognised) return std::move(result.picture);
  }
  return std::nullopt;
}

std::optional<Picture> DecodePicture(Bytes file) {
  return DecodePicture(Input(file));
}

std::optional<Picture> ReadPicture(const char* path, FileVersion* read) {
  const FileDescriptor file = OpenForReading(path);
  if (file.get() < 0) return std::nullopt;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    struct stat before {};
    if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < 0) {
      return std::nullopt;
    }
    // Decided before the first byte is read; a file changed this recently may change again
    // without its identity moving, so the bytes read are read again and compared.
    const bool recent = ChangedRecently(before, WallNow());
    FileReader reader(file.get(), std::uint64_t(before.st_size), recent);
    std::optional<Picture> picture = DecodePicture(Input(reader));
    if (reader.failed()) return std::nullopt;
    if (reader.changed()) continue;
    std::optional<std::uint64_t> hash;
    if (picture && recent && !(hash = reader.HashAgain())) continue;
    struct stat after {};
    if (::fstat(file.get(), &after) != 0) return std::nullopt;
    if (!(IdentityOf(after) == IdentityOf(before))) continue;
    if (picture && read) *read = {IdentityOf(before), hash.value_or(0)};
    return picture;
  }
  return std::nullopt;
}

}  // namespace imaging
