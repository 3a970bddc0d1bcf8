/*
 * Wraps zlib's crc32 and builds the byte-plane fingerprint. PlaneCrcs shifts each element's bit
 * image, so plane j collects byte j of every value's numeric image whatever the host byte order
 * is. It then appends each plane's CRC as eight upper-case hex digits, high nibble first.
 */
#include "tests/support/zlib_crc.h"

#include <zlib.h>

#include <bit>
#include <type_traits>
#include <vector>

namespace zeb::test_support {
namespace {

template <class T>
std::string PlaneCrcs(std::span<const T> Values) {
  using TBits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  std::string hex;
  for (size_t plane = 0; plane < sizeof(T); ++plane) {
    std::vector<uint8_t> bytes;
    for (const T v : Values)
      bytes.push_back(static_cast<uint8_t>(std::bit_cast<TBits>(v) >> (8 * plane)));
    const uint32_t crc = ZlibCrc32(bytes);
    for (int shift = 28; shift >= 0; shift -= 4) hex += "0123456789ABCDEF"[(crc >> shift) & 15];
  }
  return hex;
}

}  // namespace

uint32_t ZlibCrc32(std::span<const uint8_t> Bytes) {
  // A starting CRC of 0 gives the plain CRC-32 of Bytes. The length is narrowed to zlib's uInt.
  return static_cast<uint32_t>(crc32(0, Bytes.data(), static_cast<uInt>(Bytes.size())));
}

uint32_t ZlibCrc32(std::string_view Bytes) {
  return ZlibCrc32({reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()});
}

std::string BytePlaneCrcs(std::span<const double> Values) {
  return PlaneCrcs(Values);
}
std::string BytePlaneCrcs(std::span<const int32_t> Values) {
  return PlaneCrcs(Values);
}

}  // namespace zeb::test_support
