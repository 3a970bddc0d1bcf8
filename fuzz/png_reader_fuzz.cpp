// The PNG reader (libpng behind it) on arbitrary bytes.
#include "fuzz/picture_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeb::fuzz::CheckPictureReader(zeb::detail::ReadPng, data, size,
                                       {zeb::pf24bit, zeb::pf32bit});
}
