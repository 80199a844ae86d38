#pragma once
// A C library's object held by a std::unique_ptr that releases it with the library's own
// function, so that no early return leaks it.

#include <memory>

namespace imaging {

template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* object) const {
    Release(object);
  }
};

template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

}  // namespace imaging
