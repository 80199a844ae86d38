#pragma once
// Opening a file by a path of any length.

namespace imaging {

// open(2) of `path` with `flags`, also where the path is longer than the system takes at once
// (PATH_MAX): then it is opened folder by folder, each stretch of the path that the system
// takes opened from the folder before it (openat), the first from the root or the current
// folder. A descriptor, or -1 with errno set.
int OpenPath(const char* path, int flags);

}  // namespace imaging
