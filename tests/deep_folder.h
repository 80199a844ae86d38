#pragma once
// A folder far deeper than the system takes a path to at once (PATH_MAX), for tests of paths
// of any length: made, written and removed folder by folder, each opened from the one before.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>

namespace deep_folder {

// `levels` folders of 201 to 203 characters inside `base`; removed with what was written.
class DeepFolder {
 public:
  DeepFolder(const QString& base, int levels) : path_(base.toStdString()) {
    folders_.push_back(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string name(200, 'f');
    for (int level = 0; level < levels && folders_.back() >= 0; ++level) {
      const std::string step = name + std::to_string(level);
      if (::mkdirat(folders_.back(), step.c_str(), 0700) != 0) break;
      folders_.push_back(::openat(folders_.back(), step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      names_.push_back(step);
      path_ += '/' + step;
    }
  }
  ~DeepFolder() {
    if (folders_.back() >= 0) ::unlinkat(folders_.back(), kFile, 0);
    for (std::size_t level = names_.size(); level > 0; --level) {
      ::close(folders_[level]);
      ::unlinkat(folders_[level - 1], names_[level - 1].c_str(), AT_REMOVEDIR);
    }
    ::close(folders_[0]);
  }
  bool made(int levels) const { return int(names_.size()) == levels && folders_.back() >= 0; }
  // The path of the picture file in the deepest folder.
  std::string file() const { return path_ + '/' + kFile; }
  // Writes a width x height picture of one colour as the file, in place of any before it.
  bool WritePicture(int width, int height, QColor colour) const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    const int file =
        ::openat(folders_.back(), kFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return false;
    const bool written =
        ::write(file, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(file) == 0 && written;
  }

 private:
  static constexpr const char* kFile = "picture.bmp";
  std::string path_;
  std::vector<int> folders_;  // the base folder's descriptor, then each made folder's
  std::vector<std::string> names_;
};

}  // namespace deep_folder
