#pragma once
// Picture files the soak writes: its own pictures in every format the editor reads, and the
// two ways a program replaces a file.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace soak {

enum class Format { kBmp, kPng, kJpeg, kIco, kTga, kTgaRle, kTiff };
inline constexpr int kFormats = 7;
// The file name ending of each format, in the order of Format.
inline const char* const kExtensions[kFormats] = {".bmp", ".png", ".jpg", ".ico",
                                                  ".tga", ".tga", ".tiff"};

QByteArray Encode(const QImage& image, Format format);
// Whether a file of this format holds exactly the pixels written into it.
bool Lossless(Format format);

// Writes a file in place (same inode when it exists) or through a new file renamed over it.
void WriteFile(const QString& path, const QByteArray& bytes, bool atomic);

}  // namespace soak
