// The BMP reader on arbitrary bytes: headers, palettes, bit fields and RLE data of any shape.
#include "fuzz/picture_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeb::fuzz::CheckPictureReader(
      zeb::detail::ReadBmp, data, size,
      {zeb::pf1bit, zeb::pf4bit, zeb::pf8bit, zeb::pf16bit, zeb::pf24bit, zeb::pf32bit});
}
