/*
 * Offers a file to decoders in turn until one claims it. Built-in entries of kDecoders come first,
 * then a process-wide list filled at run time. Reading by path runs that search inside
 * ReadOneVersion, which is told whether the file failed or changed meanwhile.
 */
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
    // Built-in ones are left out because DecodePicture already tries them first; listed here too,
    // they would run twice.
    if (!decoder.builtIn) EnableDecoder(decoder.decode);
  }
}

DecodeResult DecodePicture(const Input& file, Decode* takenBy) {
  std::vector<Decode> order;
  for (const Decoder& decoder : kDecoders) {
    if (decoder.builtIn) order.push_back(decoder.decode);
  }
  order.insert(order.end(), Enabled().begin(), Enabled().end());
  for (Decode decode : order) {
    DecodeResult result = decode(file);
    // A claimed file ends the search even when it is damaged or over a limit.
    if (result.refusal == Refusal::kNotRecognised) continue;
    if (takenBy) *takenBy = decode;
    return result;
  }
  if (takenBy) *takenBy = nullptr;
  return NotRecognised();
}

DecodeResult DecodePicture(Bytes file) {
  return DecodePicture(Input(file));
}

DecodeResult ReadPicture(const char* path, FileVersion* read, int readings) {
  DecodeResult result;
  std::optional<FileVersion> version = ReadOneVersion(
      path,
      [&](int fd, std::uint64_t size, bool hash, BytesRead& bytes) {
        result = {};  // not two pictures in memory at once
        FileReader reader(fd, size, hash, bytes);
        result = DecodePicture(Input(reader));
        // Asked whatever the decoder answered, since a failed read can look like damage.
        if (reader.failed()) return Reading::kFailed;
        return reader.changed() ? Reading::kChanged : Reading::kDone;
      },
      readings);
  if (!version) return Refused(Refusal::kUnreadable);
  // A refused file leaves `read` untouched.
  if (result.picture && read) *read = std::move(*version);
  return result;
}

}  // namespace imaging
