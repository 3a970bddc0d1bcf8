// Independent readers of the picture files the platform writes, for tests: PNG through libpng's
// simplified reading interface, JPEG through libjpeg, BMP parsed field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeb::test_support {

// A decoded picture, pixels 0x00BBGGRR, rows top to bottom.
struct TDecodedImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;

  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
};

// Nothing when the file cannot be opened or decoded.
std::optional<TDecodedImage> ReadPng(const std::string& Path);
std::optional<TDecodedImage> ReadJpeg(const std::string& Path);
// An uncompressed 24-bit BMP with a 40-byte information header, bottom-up or top-down; nothing
// unless every size field agrees with the file.
std::optional<TDecodedImage> ReadBmp(const std::string& Path);

}  // namespace zeb::test_support
