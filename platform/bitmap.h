// Off-screen 32-bit bitmaps of the host stand-in and their picture files: BMP (24 bits per pixel,
// uncompressed), PNG (8-bit RGB through libpng) and JPEG (baseline, through libjpeg).
//
// A pixel holds a colour value of the host: low byte red, then green, then blue
// (0x00BBGGRR). Values from 0x80000000 up name system colours; they are drawn in the colour
// ColorToRGB resolves them to. The high byte of any other value is ignored when a picture is
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/color.h"

namespace zeb {

class TBitmap32 {
 public:
  // An empty bitmap (0 x 0).
  TBitmap32() = default;
  // Width x Height pixels of colour Fill. EOutOfMemory when a side is negative or the pixel
  // count does not fit in memory addresses.
  TBitmap32(int Width, int Height, uint32_t Fill = 0);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // Pixel (x, y), x to the right, y downwards, both from 0; the caller keeps them in range.
  uint32_t Pixel(int x, int y) const { return FPixels[Index(x, y)]; }
  void SetPixel(int x, int y, uint32_t Color) { FPixels[Index(x, y)] = Color; }
  // Rows top to bottom, each Width pixels.
  const std::vector<uint32_t>& Pixels() const { return FPixels; }
  // Row y (Width pixels), for code that writes whole rows; the caller keeps y in range.
  uint32_t* Row(int y) { return FPixels.data() + Index(0, y); }
  const uint32_t* Row(int y) const { return FPixels.data() + Index(0, y); }

  // The picture files. Each raises EFCreateError or EWriteError when the file cannot be
  // written, and EInOutError when the bitmap is empty or too large for the format.
  void SaveToBMPFile(const std::string& FileName) const;
  void SaveToPNGFile(const std::string& FileName) const;
  // Quality 1..100 (clamped); no chroma subsampling, so thin coloured lines stay sharp.
  void SaveToJPEGFile(const std::string& FileName, int Quality = 95) const;

  // Row y as 8-bit R, G, B triples (system colours resolved) into Out (3 * Width bytes).
  void RGBRow(int y, uint8_t* Out) const;

  friend bool operator==(const TBitmap32&, const TBitmap32&) = default;

 private:
  size_t Index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x);
  }
  // The whole picture as RGB rows (the encoders' input); Rows receives a pointer per row.
  std::vector<uint8_t> RGBRows(std::vector<const uint8_t*>& Rows) const;

  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint32_t> FPixels;
};

}  // namespace zeb
