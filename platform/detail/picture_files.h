// The picture file readers behind TBitmap, and the error plumbing that the readers and the
// writers of platform/bitmap.cpp share. Internal to zebplatform (and its tests and fuzz targets).
//
// Every reader takes the whole file as bytes and trusts none of its sizes, offsets, counts or
// dimensions: each is checked against the bytes present and against a pixel limit before
// anything is allocated. A reader raises EInOutError with a message naming the format, the
// source and the problem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/graphics.h"

namespace zeb::detail {

// The largest picture a reader accepts: 2^28 pixels (1 GiB as 32-bit pixels).
inline constexpr int64_t MaxPicturePixels = int64_t{1} << 28;

struct TLoadedPicture {
  TBitmap32 Pixels;
  // pf1bit, pf4bit, pf8bit, pf16bit, pf24bit or pf32bit: the depth the file stored.
  TPixelFormat Format = pf24bit;
};

// Source names the input in messages: `file "a.bmp"` or `resource "LOGO"`.
//
// BMP: 12-byte core headers and 40- to 124-byte information headers; 1, 4 and 8 bits with a
// palette, 16 bits (5-5-5 or bit fields), 24 and 32 bits (the fourth byte or alpha mask is
// ignored); uncompressed, RLE8, RLE4 or bit fields; bottom-up or top-down. Pixels that RLE data
// skips take palette colour 0.
TLoadedPicture ReadBmp(std::span<const uint8_t> Bytes, const std::string& Source,
                       int64_t MaxPixels = MaxPicturePixels);
// PNG of any colour type and bit depth, as 8-bit RGB; alpha (an alpha channel or a transparent
// colour) is composited over white and the format is then pf32bit, else pf24bit.
TLoadedPicture ReadPng(std::span<const uint8_t> Bytes, const std::string& Source,
                       int64_t MaxPixels = MaxPicturePixels);
// JPEG in grey, RGB/YCbCr or CMYK/YCCK, as RGB; pf24bit. A stream that ends early is an error.
TLoadedPicture ReadJpeg(std::span<const uint8_t> Bytes, const std::string& Source,
                        int64_t MaxPixels = MaxPicturePixels);
// The reader the first bytes call for (BMP "BM", the PNG signature, the JPEG start marker).
TLoadedPicture ReadPicture(std::span<const uint8_t> Bytes, const std::string& Source,
                           int64_t MaxPixels = MaxPicturePixels);
// ReadPicture on a file's content; a file that cannot be read is an EInOutError as well.
TLoadedPicture ReadPictureFile(const std::string& FileName);

// Where the extension of FileName begins: the last dot of its last path component, or the end of
// the name when that component has none.
size_t ExtensionStart(std::string_view FileName);
// That extension with its dot, lower-cased ("" when there is none).
std::string LowerExtension(std::string_view FileName);

}  // namespace zeb::detail
