// The JPEG reader (libjpeg behind it) on arbitrary bytes.
#include "fuzz/picture_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeb::fuzz::CheckPictureReader(zeb::detail::ReadJpeg, data, size, {zeb::pf24bit});
}
