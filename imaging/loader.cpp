#include "imaging/loader.h"

#include <algorithm>
#include <vector>


namespace imaging {
namespace {

std::vector<Decoder>& Enabled() {
  static std::vector<Decoder> enabled;
  return enabled;
}

DecodeResult Run(Decoder decoder, Bytes file, const ReadPast& readPast) {
  switch (decoder) {
    case Decoder::Jpeg: return DecodeJpeg(file);
    case Decoder::Jpeg2000: return DecodeJpeg2000(file);
    case Decoder::Png: return DecodePng(file, readPast);
    case Decoder::Tiff: return DecodeTiff(file);
    case Decoder::Tga: return DecodeTga(file);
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

void DisableAllDecoders() { Enabled().clear(); }

std::vector<Decoder> EnabledDecoders() {
  return Enabled();
}

void EnableAllDecoders() {
  for (Decoder d : {Decoder::Jpeg, Decoder::Jpeg2000, Decoder::Png, Decoder::Tiff, Decoder::Tga}) {
    EnableDecoder(d);
  }
}

std::optional<Picture> DecodePicture(Bytes file, const ReadPast& readPast) {
  if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return DecodeBmp(file).picture;
  DecodeResult icon = DecodeIcon(file);
  if (icon.recognised) return std::move(icon.picture);
  for (Decoder decoder : Enabled()) {
    DecodeResult result = Run(decoder, file, readPast);
    if (result.recognised) return std::move(result.picture);
  }
  return std::nullopt;
}

std::optional<Picture> ReadPicture(const char* path, FileIdentity* read) {
  FileBytes file(path);
  if (!file.ok()) return std::nullopt;
  if (read) *read = file.identity();
  // The bytes are read once: what the decoder has read past goes back while it works, so
  // that a large file and its whole picture are not held at the same time.
  return DecodePicture(file.bytes(), [&file](std::size_t upTo) { file.Drop(upTo); });
}

}  // namespace imaging
