/*
 * Maps memory laid out like the picture and moves pixels between the two in pieces of one row.
 * Save copies a piece the first time it is about to be tinted; Restore and RestoreAll copy saved
 * pixels back. Two flags per piece drive this: isSaved_ lasts until Release, while isWritten_ and
 * the written_ list start afresh after RestoreAll.
 */
#include "zonemap/internal/tint_backup.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/picture_memory.h"

namespace zonemap {

using imaging::kHugePageBytes;

void BackupUnmap::operator()(std::uint8_t* at) const {
  ::munmap(at, bytes);
}

bool TintBackup::Reserve(int width, int height) {
  Release();
  if (width < 1 || height < 1) return false;
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  // Not committed up front: only the pages under saved pieces ever are. Aligned to huge
  // pages, for AdviseHugePages.
  std::uint8_t* at = imaging::MapHugeAligned(bytes, MAP_NORESERVE);
  if (!at) return false;
  base_ = std::unique_ptr<std::uint8_t[], BackupUnmap>(at, BackupUnmap{bytes});
  // Rounds up, so a width of 2500 gives 3 pieces per row, the last holding 452 pixels.
  piecesPerRow_ = (width + kPiecePixels - 1) / kPiecePixels;
  // Room for every piece up front, so that saving never allocates.
  try {
    const std::size_t pieces = std::size_t(height) * std::size_t(piecesPerRow_);
    isSaved_.assign(pieces, false);
    isWritten_.assign(pieces, false);
    // isWritten_ lets a piece enter the list once between two RestoreAll calls, so it cannot
    // outgrow this reservation.
    written_.reserve(pieces);
  } catch (const std::bad_alloc&) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void TintBackup::Release() {
  base_.reset();
  isSaved_ = {};
  isWritten_ = {};
  written_ = {};
  width_ = height_ = piecesPerRow_ = 0;
}

void TintBackup::AdviseHugePages(const QRect& rect) {
#ifdef MADV_HUGEPAGE
  // Worth it only where the rows are mostly saved: a huge page holds many whole rows.
  if (rect.isEmpty() || rect.width() < width_ / 2 || !imaging::HugePagesOffered()) return;
  const std::size_t rowBytes = std::size_t(width_) * 4;
  // The start rounds up and the end down to whole huge pages, so rows outside the rectangle get no
  // advice; when it fills none, from is not below to.
  const std::size_t from =
      (std::size_t(rect.top()) * rowBytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  const std::size_t to =
      std::size_t(rect.bottom() + 1) * rowBytes / kHugePageBytes * kHugePageBytes;
  if (from < to) ::madvise(base_.get() + from, to - from, MADV_HUGEPAGE);
#else
  (void)rect;
#endif
}

TintBackup::Span TintBackup::PieceSpan(std::uint32_t index) const {
  // With 3 pieces per row and a width of 2500, index 8 is row 2, column 2048, count 452.
  const int y = int(index / std::uint32_t(piecesPerRow_));
  const int x = int(index % std::uint32_t(piecesPerRow_)) * kPiecePixels;
  return {y, x, std::min(kPiecePixels, width_ - x)};
}

void TintBackup::Save(const imaging::Picture& shown, int y, int from, int to) {
  const std::size_t row = std::size_t(y) * std::size_t(piecesPerRow_);
  for (int piece = from / kPiecePixels; piece <= to / kPiecePixels; ++piece) {
    const std::size_t index = row + std::size_t(piece);
    if (!isWritten_[index]) {
      isWritten_[index] = true;
      written_.push_back(std::uint32_t(index));
    }
    // Copying again would replace the untinted pixels with ones an earlier pass may have tinted.
    if (isSaved_[index]) continue;
    const int x = piece * kPiecePixels;
    std::memcpy(Row(y) + x, shown.row(y) + x, std::size_t(std::min(kPiecePixels, width_ - x)) * 4);
    isSaved_[index] = true;
  }
}

std::size_t TintBackup::SavedBytes() const {
  // Counts a short last piece of a row as a full 4096 bytes.
  return std::size_t(std::count(isSaved_.begin(), isSaved_.end(), true)) * kPiecePixels * 4;
}

void TintBackup::Restore(imaging::Picture& shown, const QRect& rect) const {
  const int first = rect.left() / kPiecePixels, last = rect.right() / kPiecePixels;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const std::size_t row = std::size_t(y) * std::size_t(piecesPerRow_);
    for (int piece = first; piece <= last; ++piece) {
      // The backup holds no pixels for an unsaved piece, so copying it would overwrite good ones
      // in the shown picture.
      if (!isSaved_[row + std::size_t(piece)]) continue;
      // Columns 1000 to 1100 are copied as 1000 to 1023 and 1024 to 1100.
      const int from = std::max(rect.left(), piece * kPiecePixels);
      const int to = std::min(rect.right(), piece * kPiecePixels + kPiecePixels - 1);
      std::memcpy(shown.row(y) + from, Row(y) + from, std::size_t(to - from + 1) * 4);
    }
  }
}

void TintBackup::RestoreAll(imaging::Picture& shown) {
  for (const std::uint32_t index : written_) {
    const Span s = PieceSpan(index);
    std::memcpy(shown.row(s.y) + s.x, Row(s.y) + s.x, std::size_t(s.count) * 4);
    isWritten_[index] = false;
  }
  written_.clear();
}

}  // namespace zonemap
