// Base64 decoding of arbitrary text, and the round trip of whatever decodes.
#include "core/dstruct.h"
#include "fuzz/codec_roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return zeb::CheckRoundTrip(data, size, zeb::DecodeBase64, zeb::EncodeBase64);
}
