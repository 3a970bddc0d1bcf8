/*
 * Decodes PNG, JPEG and 24-bit BMP files into TDecodedImage, packing red into the low byte. libpng
 * and libjpeg fill tightly packed 8-bit RGB buffers that FromRGB packs pixel by pixel. The BMP
 * reader checks every header field itself and reorders BGR rows. Each reader returns nullopt when
 * opening or decoding fails.
 */
#include "tests/support/image_readers.h"

#include <png.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <fstream>
#include <iterator>
#include <memory>

namespace zeb::test_support {
namespace {

uint32_t PackRGB(const uint8_t* rgb) {
  // Red goes in bits 0–7, green in 8–15 and blue in 16–23; (200, 100, 50) packs to 0x3264C8.
  return rgb[0] | static_cast<uint32_t>(rgb[1]) << 8 | static_cast<uint32_t>(rgb[2]) << 16;
}

TDecodedImage FromRGB(int Width, int Height, const std::vector<uint8_t>& Rgb) {
  TDecodedImage image{Width, Height, {}};
  // Stops at the last whole triple; any trailing bytes are ignored.
  for (size_t i = 0; i + 2 < Rgb.size(); i += 3) image.Pixels.push_back(PackRGB(&Rgb[i]));
  return image;
}

struct TJpegReadError {
  // Manager must stay the first member, so the jpeg_error_mgr pointer libjpeg passes back can be
  // cast to the whole struct.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

bool DecodeJpeg(std::FILE* File, int& Width, int& Height, std::vector<uint8_t>& Rgb) {
  jpeg_decompress_struct cinfo;
  TJpegReadError error;
  cinfo.err = jpeg_std_error(&error.Manager);
  // Replaces libjpeg's default error_exit, which ends the process, with a jump back to the setjmp
  // below. A captureless lambda converts to the required function pointer.
  error.Manager.error_exit = [](j_common_ptr c) {
    std::longjmp(reinterpret_cast<TJpegReadError*>(c->err)->Jump, 1);
  };
  // setjmp returns 0 when first called and nonzero after error_exit jumps here, which frees the
  // decompressor and reports failure.
  if (setjmp(error.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, File);
  jpeg_read_header(&cinfo, TRUE);
  // Asks libjpeg to convert to RGB whatever the file's colour space, giving three bytes per pixel.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Width = static_cast<int>(cinfo.output_width);
  Height = static_cast<int>(cinfo.output_height);
  Rgb.resize(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each call writes one scanline into its own row and advances output_scanline, which ends the
    // loop.
    JSAMPROW row = Rgb.data() + static_cast<size_t>(cinfo.output_scanline) * Width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<TDecodedImage> ReadPng(const std::string& Path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, Path.c_str())) return std::nullopt;
  // Set after begin_read has filled in width and height; PNG_IMAGE_SIZE then sizes the buffer for
  // three bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks libpng for tightly packed rows.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  return FromRGB(static_cast<int>(image.width), static_cast<int>(image.height), rgb);
}

std::optional<TDecodedImage> ReadJpeg(const std::string& Path) {
  // fclose as the deleter closes the file on every return path.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(Path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return std::nullopt;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  if (!DecodeJpeg(file.get(), width, height, rgb)) return std::nullopt;
  return FromRGB(width, height, rgb);
}

std::optional<TDecodedImage> ReadBmp(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  // Reads bytes little-endian bytes starting at offset at, taking the highest-addressed byte
  // first.
  const auto le = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
  };
  // The size check comes first so that every le read stays inside the file. The remaining checks
  // require: the stored file size equals the real one, pixels start at 54 (14-byte file header
  // plus 40-byte information header), one plane, 24 bits and compression 0.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le(2, 4) != b.size() || le(10, 4) != 54 ||
      le(14, 4) != 40 || le(26, 2) != 1 || le(28, 2) != 24 || le(30, 4) != 0) {
    return std::nullopt;
  }
  const auto width = static_cast<int32_t>(le(18, 4));
  const auto rawHeight = static_cast<int32_t>(le(22, 4));
  // A negative height marks a top-down file.
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  // Rows are padded to a multiple of 4 bytes; width 5 needs 15 bytes and gets a stride of 16.
  const size_t stride = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
  if (width <= 0 || le(34, 4) != stride * static_cast<size_t>(height) ||
      b.size() != 54 + stride * static_cast<size_t>(height)) {
    return std::nullopt;
  }
  TDecodedImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    // A positive height stores the bottom row first, so output row y reads file row height − 1 −
    // y.
    const int fileRow = rawHeight > 0 ? height - 1 - y : y;
    const uint8_t* p = &b[54 + stride * static_cast<size_t>(fileRow)];
    for (int x = 0; x < width; ++x, p += 3) {
      // Pixels are stored blue, green, red, so the bytes are reversed before packing.
      const uint8_t rgb[3] = {p[2], p[1], p[0]};
      image.Pixels.push_back(PackRGB(rgb));
    }
  }
  return image;
}

}  // namespace zeb::test_support
