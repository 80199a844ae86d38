#include "imaging/open_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace imaging {
namespace {

// Opens what `rest` names relative to `folder` (a descriptor, or AT_FDCWD), whose descriptor
// OpenFrom then owns: one stretch of up to PATH_MAX - 1 bytes at a time, cut before a slash,
// each but the last opened as a folder for the next.
int OpenFrom(int folder, std::string_view rest, int flags) {
  for (;;) {
    // openat takes a path that starts with a slash from the root: the rest is relative.
    rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
    std::size_t cut = std::string_view::npos;
    if (rest.size() >= PATH_MAX) {
      cut = rest.rfind('/', PATH_MAX - 1);
      if (cut == std::string_view::npos || cut == 0) {  // a stretch without a slash: too long
        if (folder != AT_FDCWD) ::close(folder);
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    const std::string stretch(rest.substr(0, cut));
    const int opened =
        ::openat(folder, stretch.c_str(),
                 cut == std::string_view::npos ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    if (folder != AT_FDCWD) ::close(folder);
    if (opened < 0 || cut == std::string_view::npos) {
      errno = error;
      return opened;
    }
    folder = opened;
    rest.remove_prefix(cut);
  }
}

}  // namespace

int OpenPath(const char* path, int flags) {
  const int opened = ::open(path, flags);
  if (opened >= 0 || errno != ENAMETOOLONG) return opened;
  const std::string_view whole(path);
  if (whole.starts_with('/')) {
    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    return root < 0 ? -1 : OpenFrom(root, whole, flags);
  }
  return OpenFrom(AT_FDCWD, whole, flags);
}

}  // namespace imaging
