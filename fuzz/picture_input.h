// Shared by the fuzz targets of the picture readers: a reader either refuses its input with
// EInOutError or returns a picture within the pixel limit, of plain RGB pixels, in one of the
// formats it may report; and the reader that the content selects gives the same picture.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "fuzz/stream_input.h"
#include "platform/detail/picture_files.h"
#include "platform/exceptions.h"

namespace zeb::fuzz {

// Small enough that a header claiming the largest picture allowed costs little memory and time.
inline constexpr int64_t kFuzzMaxPixels = int64_t{1} << 18;

using TPictureReader = detail::TLoadedPicture (*)(std::span<const uint8_t>, const std::string&,
                                                  int64_t);

inline int CheckPictureReader(TPictureReader Read, const uint8_t* data, size_t size,
                              std::initializer_list<TPixelFormat> Formats) {
  const std::span<const uint8_t> bytes(data, size);
  detail::TLoadedPicture picture;
  try {
    picture = Read(bytes, "fuzz", kFuzzMaxPixels);
  } catch (const EInOutError&) {
    return 0;
  }
  const TBitmap32& pixels = picture.Pixels;
  Check(pixels.Width() > 0 && pixels.Height() > 0);
  Check(int64_t{pixels.Width()} * pixels.Height() <= kFuzzMaxPixels);
  Check(std::find(Formats.begin(), Formats.end(), picture.Format) != Formats.end());
  for (const uint32_t pixel : pixels.Pixels()) Check(pixel <= 0xFFFFFF);
  const detail::TLoadedPicture again = detail::ReadPicture(bytes, "fuzz", kFuzzMaxPixels);
  Check(again.Pixels == pixels && again.Format == picture.Format);
  return 0;
}

}  // namespace zeb::fuzz
