// picture-info FILE...: loads each file through the picture store and prints
//   FILE WIDTHxHEIGHT sha256:HEX   (HEX over the pixels as 8-bit R,G,B, row 0 first)
// or
//   FILE none
#include <cstdio>
#include <string>

#include <QCryptographicHash>

#include "imaging/loader.h"
#include "imaging/store.h"

namespace {

QByteArray RgbHash(const imaging::Picture& picture) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  std::string line(std::size_t(picture.width) * 3, '\0');
  for (int y = 0; y < picture.height; ++y) {
    const std::uint32_t* row = picture.row(y);
    for (int x = 0; x < picture.width; ++x) {
      line[std::size_t(x) * 3 + 0] = char((row[x] >> 16) & 0xFF);
      line[std::size_t(x) * 3 + 1] = char((row[x] >> 8) & 0xFF);
      line[std::size_t(x) * 3 + 2] = char(row[x] & 0xFF);
    }
    hash.addData(QByteArrayView(line.data(), qsizetype(line.size())));
  }
  return hash.result().toHex();
}

}  // namespace

int main(int argc, char** argv) {
  imaging::EnableAllDecoders();
  for (int i = 1; i < argc; ++i) {
    const imaging::PictureId id = imaging::LoadPicture(argv[i]);
    if (const imaging::Picture* picture = imaging::GetPicture(id)) {
      std::printf("%s %dx%d sha256:%s\n", argv[i], picture->width, picture->height,
                  RgbHash(*picture).constData());
    } else {
      std::printf("%s none\n", argv[i]);
    }
    imaging::FreePicture(id);
  }
  return 0;
}
