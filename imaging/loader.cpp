#include "imaging/loader.h"

#include <algorithm>
#include <vector>

namespace imaging {
namespace {

std::vector<Decode>& Enabled() {
  static std::vector<Decode> enabled;
  return enabled;
}

}  // namespace

void EnableDecoder(Decode decode) {
  auto& enabled = Enabled();
  if (std::find(enabled.begin(), enabled.end(), decode) == enabled.end()) {
    enabled.push_back(decode);
  }
}

void DisableAllDecoders() {
  Enabled().clear();
}

std::vector<Decode> EnabledDecoders() {
  return Enabled();
}

void EnableAllDecoders() {
  for (const Decoder& decoder : kDecoders) {
    if (!decoder.builtIn) EnableDecoder(decoder.decode);
  }
}

std::optional<Picture> DecodePicture(const Input& file) {
  for (const Decoder& decoder : kDecoders) {
    if (!decoder.builtIn) continue;
    DecodeResult result = decoder.decode(file);
    if (result.recognised) return std::move(result.picture);
  }
  for (Decode decode : Enabled()) {
    DecodeResult result = decode(file);
    if (result.recognised) return std::move(result.picture);
  }
  return std::nullopt;
}

std::optional<Picture> DecodePicture(Bytes file) {
  return DecodePicture(Input(file));
}

std::optional<Picture> ReadPicture(const char* path, FileVersion* read, int readings) {
  std::optional<Picture> picture;
  std::optional<FileVersion> version = ReadOneVersion(
      path,
      [&](int fd, std::uint64_t size, bool hash, BytesRead& bytes) {
        picture.reset();  // not two pictures in memory at once
        FileReader reader(fd, size, hash, bytes);
        picture = DecodePicture(Input(reader));
        if (reader.failed()) return Reading::kFailed;
        return reader.changed() ? Reading::kChanged : Reading::kDone;
      },
      readings);
  if (!version) return std::nullopt;
  if (picture && read) *read = std::move(*version);
  return picture;
}

}  // namespace imaging
