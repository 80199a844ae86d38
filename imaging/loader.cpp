#include "imaging/loader.h"

#include <algorithm>
#include <vector>

namespace imaging {
namespace {

std::vector<Decoder>& Enabled() {
  static std::vector<Decoder> enabled;
  return enabled;
}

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
