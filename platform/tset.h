// TSet<E>: a set of values of an enumeration, kept as a bit set (one bit per value). It offers
// the set algebra that code written for the host runtime expects: union (+), difference (-),
// intersection (*), equality, membership and element count. Every operation is constexpr, so
// constant sets can be declared at namespace scope.
//
// By default a set covers the values 0 .. 255 (every value of an enumeration over uint8_t, the
// suite's usual choice) in four 64-bit words; a second template argument gives a smaller bound
// where the storage matters (TSet<E, 64> is one word).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "platform/exceptions.h"

namespace zeb {

template <class E, std::size_t Bits = 256>
class TSet {
  static_assert(std::is_enum_v<E>, "TSet is a set of enumeration values");
  static_assert(Bits > 0 && Bits <= 256, "TSet holds at most 256 values");

 public:
  using value_type = E;
  static constexpr std::size_t kCapacity = Bits;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E value : values) Include(value);
  }

  // A value outside 0 .. Bits-1 is never contained; including it is an error.
  constexpr bool Contains(E value) const {
    const auto bit = BitOf(value);
    return bit < Bits && (FWords[bit / 64] >> (bit % 64) & 1u) != 0;
  }
  constexpr TSet& Include(E value) {
    const auto bit = CheckedBit(value);
    FWords[bit / 64] |= uint64_t{1} << (bit % 64);
    return *this;
  }
  constexpr TSet& Exclude(E value) {
    const auto bit = CheckedBit(value);
    FWords[bit / 64] &= ~(uint64_t{1} << (bit % 64));
    return *this;
  }

  constexpr bool Empty() const {
    for (uint64_t word : FWords)
      if (word != 0) return false;
    return true;
  }
  constexpr int Count() const {
    int count = 0;
    for (uint64_t word : FWords) count += std::popcount(word);
    return count;
  }

  constexpr TSet& operator+=(const TSet& other) {
    return Combine(other, [](auto a, auto b) { return a | b; });
  }
  constexpr TSet& operator-=(const TSet& other) {
    return Combine(other, [](auto a, auto b) { return a & ~b; });
  }
  constexpr TSet& operator*=(const TSet& other) {
    return Combine(other, [](auto a, auto b) { return a & b; });
  }

  friend constexpr TSet operator+(TSet a, const TSet& b) { return a += b; }
  friend constexpr TSet operator-(TSet a, const TSet& b) { return a -= b; }
  friend constexpr TSet operator*(TSet a, const TSet& b) { return a *= b; }
  friend constexpr bool operator==(const TSet&, const TSet&) = default;

  // True when every value of this set is in other (the host's "a <= b").
  constexpr bool IsSubsetOf(const TSet& other) const { return (*this - other).Empty(); }

 private:
  static constexpr std::size_t kWords = (Bits + 63) / 64;

  static constexpr std::size_t BitOf(E value) {
    // Negative values convert to huge unsigned numbers and so fall outside the range.
    return static_cast<std::size_t>(
        static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(value));
  }
  static constexpr std::size_t CheckedBit(E value) {
    const auto bit = BitOf(value);
    if (bit >= Bits) throw EListError("Set value out of range (" + std::to_string(bit) + ")");
    return bit;
  }
  template <class Op>
  constexpr TSet& Combine(const TSet& other, Op op) {
    for (std::size_t i = 0; i < kWords; ++i) FWords[i] = op(FWords[i], other.FWords[i]);
    return *this;
  }

  std::array<uint64_t, kWords> FWords{};
};

}  // namespace zeb
