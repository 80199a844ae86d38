#include "zonemap/internal/picture_cache.h"

#include <algorithm>
#include <cstring>

namespace zonemap {
namespace {

// Past this many rectangles one rectangle over the whole picture is cheaper to keep.
constexpr std::size_t kMaxRects = 256;

std::optional<imaging::Picture> Copy(const imaging::Picture& picture) {
  std::optional<imaging::Picture> copy =
      imaging::AllocatePicture(picture.width, picture.height, picture.alpha);
  if (copy) {
    std::memcpy(copy->pixels.get(), picture.pixels.get(),
                std::size_t(picture.width) * std::size_t(picture.height) * 4);
  }
  return copy;
}

}  // namespace

std::optional<FileIdentity> Identify(const std::string& path) {
  return imaging::Identify(path.c_str());
}

void PictureCache::Keep(const imaging::Picture& picture, const FileIdentity& identity) {
  Forget();
  untinted_ = Copy(picture);
  identity_ = identity;
  if (untinted_) shown_.emplace();
}

void PictureCache::Forget() {
  untinted_.reset();
  tinted_.clear();
  shown_.reset();
}

bool PictureCache::Matches(const FileIdentity& identity, const imaging::Picture& shown) const {
  return untinted_ && identity_ == identity && untinted_->width == shown.width &&
         untinted_->height == shown.height;
}

bool PictureCache::Confirm(const std::string& path) {
  if (identity_.recentHash == 0) return true;
  const imaging::FileBytes file(path.c_str());
  if (!file.ok() || !(file.identity() == identity_)) return false;
  const std::uint64_t hash = file.identity().recentHash;
  if ((hash ? hash : imaging::ContentHash(file.bytes())) != identity_.recentHash) return false;
  if (hash == 0) identity_.recentHash = 0;  // read late enough: the identity tells from now on
  return true;
}

void PictureCache::Note(const QRect& rect) {
  if (rect.isEmpty()) return;
  if (tinted_.size() >= kMaxRects) {
    tinted_.assign(1, QRect(0, 0, untinted_->width, untinted_->height));
  } else {
    tinted_.push_back(rect);
  }
}

void PictureCache::Tinted(const std::vector<QRect>& rects, TintPass pass) {
  if (!untinted_) return;
  for (const QRect& rect : rects) Note(rect);
  // A pass over pixels that an earlier one already tinted tints them twice.
  if (pass.areas.empty()) return;
  if (shown_ && shown_->areas.empty()) {
    shown_ = std::move(pass);
  } else {
    shown_.reset();
  }
}

std::vector<QRect> PictureCache::Restore(imaging::Picture& shown) {
  std::vector<QRect> restored;
  restored.swap(tinted_);
  for (const QRect& rect : restored) RestoreRect(shown, rect);
  shown_.emplace();
  return restored;
}

void PictureCache::RestoreRect(imaging::Picture& shown, const QRect& rect) const {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    std::memcpy(shown.row(y) + rect.left(), untinted_->row(y) + rect.left(),
                std::size_t(rect.width()) * 4);
  }
}

void PictureCache::Replace(const std::vector<QRect>& rects, TintPass pass) {
  if (!untinted_) return;
  tinted_.clear();
  for (const QRect& rect : rects) Note(rect);
  shown_ = std::move(pass);
}

}  // namespace zonemap
