#include "core/byteorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace zeb {
namespace {

// A value and its little-endian image, from Python's struct.pack('<B' / '<H' / '<I' / '<Q' /
// '<i' / '<q' / '<f' / '<d', value). The big-endian image is the same bytes reversed.
template <class T>
struct TImageCase {
  T Value;
  std::array<uint8_t, sizeof(T)> Little;
};

constexpr std::array<TImageCase<uint8_t>, 2> kUInt8 = {{{0x00, {0x00}}, {0xA5, {0xA5}}}};
constexpr std::array<TImageCase<uint16_t>, 2> kUInt16 = {
    {{0x0102, {0x02, 0x01}}, {0xFFFE, {0xFE, 0xFF}}}};
constexpr std::array<TImageCase<uint32_t>, 2> kUInt32 = {
    {{0x01020304, {0x04, 0x03, 0x02, 0x01}}, {0x80000000, {0x00, 0x00, 0x00, 0x80}}}};
constexpr std::array<TImageCase<uint64_t>, 2> kUInt64 = {
    {{0x0102030405060708, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
     {0xFFFFFFFFFFFFFFFE, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}};
constexpr std::array<TImageCase<int32_t>, 2> kInt32 = {
    {{-2, {0xFE, 0xFF, 0xFF, 0xFF}}, {INT32_MIN, {0x00, 0x00, 0x00, 0x80}}}};
constexpr std::array<TImageCase<int64_t>, 1> kInt64 = {
    {{-3, {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}};
constexpr std::array<TImageCase<float>, 2> kFloat = {
    {{1.0f, {0x00, 0x00, 0x80, 0x3F}}, {-0.1f, {0xCD, 0xCC, 0xCC, 0xBD}}}};
constexpr std::array<TImageCase<double>, 5> kDouble = {{
    {1.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}},
    {-0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
    {0.1, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
    {std::numeric_limits<double>::infinity(), {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x7F}},
    {5e-324, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
}};

// Whether two values have the same bits (so -0.0 differs from 0.0).
template <class T>
constexpr bool SameBits(T a, T b) {
  using U = TUnsignedOfSize<sizeof(T)>;
  return std::bit_cast<U>(a) == std::bit_cast<U>(b);
}

// Stores every value in both orders and loads it back from the expected images, in a buffer of
// bytes of type B at byte Offset (an odd offset checks unaligned access). The index of the first
// case that fails, or -1. Evaluated at compile time it checks the constant-expression path, at
// run time the one that touches memory.
template <class B, class T, size_t N>
constexpr int FirstFailingCase(const std::array<TImageCase<T>, N>& Cases, size_t Offset) {
  for (size_t k = 0; k < N; ++k) {
    const TImageCase<T>& c = Cases[k];
    std::array<uint8_t, sizeof(T)> big = c.Little;
    std::reverse(big.begin(), big.end());
    std::array<B, sizeof(T) + 8> buffer{};
    const auto holds = [&](const std::array<uint8_t, sizeof(T)>& Image) {
      return std::equal(Image.begin(), Image.end(), buffer.begin() + Offset,
                        [](uint8_t x, B y) { return x == static_cast<uint8_t>(y); });
    };
    const auto place = [&](const std::array<uint8_t, sizeof(T)>& Image) {
      std::transform(Image.begin(), Image.end(), buffer.begin() + Offset,
                     [](uint8_t x) { return static_cast<B>(x); });
    };
    StoreLittleEndian(buffer.data() + Offset, c.Value);
    const bool storedLittle = holds(c.Little);
    StoreBigEndian(buffer.data() + Offset, c.Value);
    const bool storedBig = holds(big);
    place(c.Little);
    const bool loadedLittle = SameBits(LoadLittleEndian<T>(buffer.data() + Offset), c.Value);
    place(big);
    const bool loadedBig = SameBits(LoadBigEndian<T>(buffer.data() + Offset), c.Value);
    if (!(storedLittle && storedBig && loadedLittle && loadedBig)) return static_cast<int>(k);
  }
  return -1;
}

template <class B, class T, size_t N>
void ExpectImagesAtEveryOffset(const std::array<TImageCase<T>, N>& Cases) {
  for (size_t offset = 0; offset < 8; ++offset)
    EXPECT_EQ((FirstFailingCase<B>(Cases, offset)), -1) << "offset " << offset;
}

static_assert(ByteSwap(uint8_t{0xA5}) == 0xA5);
static_assert(ByteSwap(uint16_t{0x0102}) == 0x0201);
static_assert(ByteSwap(uint32_t{0x01020304}) == 0x04030201);
static_assert(ByteSwap(uint64_t{0x0102030405060708}) == 0x0807060504030201);

static_assert(FirstFailingCase<uint8_t>(kUInt8, 0) == -1);
static_assert(FirstFailingCase<uint8_t>(kUInt16, 0) == -1);
static_assert(FirstFailingCase<uint8_t>(kUInt32, 0) == -1);
static_assert(FirstFailingCase<uint8_t>(kUInt64, 0) == -1);
static_assert(FirstFailingCase<uint8_t>(kInt32, 0) == -1);
static_assert(FirstFailingCase<uint8_t>(kInt64, 0) == -1);
static_assert(FirstFailingCase<uint8_t>(kFloat, 0) == -1);
static_assert(FirstFailingCase<uint8_t>(kDouble, 0) == -1);

TEST(ByteOrder, LoadsAndStoresMatchTheReferenceImages) {
  ExpectImagesAtEveryOffset<uint8_t>(kUInt8);
  ExpectImagesAtEveryOffset<uint8_t>(kUInt16);
  ExpectImagesAtEveryOffset<uint8_t>(kUInt32);
  ExpectImagesAtEveryOffset<uint8_t>(kUInt64);
  ExpectImagesAtEveryOffset<char>(kInt32);
  ExpectImagesAtEveryOffset<char>(kInt64);
  ExpectImagesAtEveryOffset<std::byte>(kFloat);
  ExpectImagesAtEveryOffset<char>(kDouble);
}

}  // namespace
}  // namespace zeb
