// Byte order: integers and IEEE reals of 1, 2, 4 or 8 bytes loaded from and stored to bytes in
// little- or big-endian order, whatever the order of the machine, and the byte swap it rests on.
// The file forms of the suite are little-endian; the checksum and encoding routines need
// big-endian words as well.
//
// Everything here is usable in constant expressions. At run time a load or store is one memory
// access (plus a byte swap when the order differs from the machine's), so the helpers suit
// inner loops; the bytes need no alignment.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zeb {

// The unsigned integer of N bytes (1, 2, 4 or 8).
template <size_t N>
using TUnsignedOfSize = std::conditional_t<
    N == 1, uint8_t,
    std::conditional_t<
        N == 2, uint16_t,
        std::conditional_t<N == 4, uint32_t, std::conditional_t<N == 8, uint64_t, void>>>>;

// Values with a byte image here: integers (not bool) and reals of 1, 2, 4 or 8 bytes.
template <class T>
concept ByteImageValue = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                         std::has_single_bit(sizeof(T)) && sizeof(T) <= 8;

// The byte types images are read from and written to.
template <class B>
concept ByteType =
    std::is_same_v<B, uint8_t> || std::is_same_v<B, char> || std::is_same_v<B, std::byte>;

// The same bits with the order of the bytes reversed.
template <std::unsigned_integral U>
constexpr U ByteSwap(U Value) noexcept {
  if constexpr (sizeof(U) == 1) {
    return Value;
  } else if constexpr (sizeof(U) == 2) {
    return __builtin_bswap16(Value);
  } else if constexpr (sizeof(U) == 4) {
    return __builtin_bswap32(Value);
  } else {
    static_assert(sizeof(U) == 8);
    return __builtin_bswap64(Value);
  }
}

namespace byteorder_impl {

template <class U, ByteType B>
constexpr U LoadBits(const B* Bytes, std::endian Order) {
  if (std::is_constant_evaluated()) {
    U bits = 0;
    for (size_t i = 0; i < sizeof(U); ++i) {
      const size_t shift = 8 * (Order == std::endian::little ? i : sizeof(U) - 1 - i);
      bits = static_cast<U>(
          bits | static_cast<U>(static_cast<U>(static_cast<uint8_t>(Bytes[i])) << shift));
    }
    return bits;
  }
  U bits;
  std::memcpy(&bits, Bytes, sizeof bits);
  return Order == std::endian::native ? bits : ByteSwap(bits);
}

template <class U, ByteType B>
constexpr void StoreBits(B* Bytes, U Bits, std::endian Order) {
  if (std::is_constant_evaluated()) {
    for (size_t i = 0; i < sizeof(U); ++i) {
      const size_t shift = 8 * (Order == std::endian::little ? i : sizeof(U) - 1 - i);
      Bytes[i] = static_cast<B>(static_cast<uint8_t>(Bits >> shift));
    }
    return;
  }
  if (Order != std::endian::native) Bits = ByteSwap(Bits);
  std::memcpy(Bytes, &Bits, sizeof Bits);
}

template <class T>
using TBitsOf = TUnsignedOfSize<sizeof(T)>;

}  // namespace byteorder_impl

// The value whose image starts at Bytes, least significant byte first.
template <ByteImageValue T, ByteType B>
constexpr T LoadLittleEndian(const B* Bytes) {
  using U = byteorder_impl::TBitsOf<T>;
  return std::bit_cast<T>(byteorder_impl::LoadBits<U>(Bytes, std::endian::little));
}

// The value whose image starts at Bytes, most significant byte first.
template <ByteImageValue T, ByteType B>
constexpr T LoadBigEndian(const B* Bytes) {
  using U = byteorder_impl::TBitsOf<T>;
  return std::bit_cast<T>(byteorder_impl::LoadBits<U>(Bytes, std::endian::big));
}

// Writes the sizeof(T) bytes of Value's image at Bytes, least significant byte first.
template <ByteType B, ByteImageValue T>
constexpr void StoreLittleEndian(B* Bytes, T Value) {
  using U = byteorder_impl::TBitsOf<T>;
  byteorder_impl::StoreBits(Bytes, std::bit_cast<U>(Value), std::endian::little);
}

// Writes the sizeof(T) bytes of Value's image at Bytes, most significant byte first.
template <ByteType B, ByteImageValue T>
constexpr void StoreBigEndian(B* Bytes, T Value) {
  using U = byteorder_impl::TBitsOf<T>;
  byteorder_impl::StoreBits(Bytes, std::bit_cast<U>(Value), std::endian::big);
}

}  // namespace zeb
