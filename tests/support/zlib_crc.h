// CRC-32 values computed with zlib, the independent reference for the suite's checksums.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zeb::test_support {

uint32_t ZlibCrc32(std::span<const uint8_t> Bytes);
uint32_t ZlibCrc32(std::string_view Bytes);

// The data fingerprint of the vectors and matrices: element k's little-endian image contributes
// its byte j to plane j; the result is the CRC-32 of every plane, plane 0 first, each as eight
// upper-case hex digits.
std::string BytePlaneCrcs(std::span<const double> Values);
std::string BytePlaneCrcs(std::span<const int32_t> Values);

}  // namespace zeb::test_support
