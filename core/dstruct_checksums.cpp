// CRC-16, CRC-32 and SHA-1 of core/dstruct.h.
//
// CRC-32 and SHA-1 have a portable kernel and accelerated kernels for x86-64 processors that
// offer carry-less multiplication, the SHA extensions or AVX2; the accelerated ones are compiled
// with per-function target attributes and chosen once at run time, so the library runs on every
// x86-64 and gives the same results everywhere.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "core/byteorder.h"
#include "core/detail/dstruct_kernels.h"
#include "core/dstruct.h"
#include "platform/stream.h"

#if defined(__x86_64__) || defined(__i386__)
#define ZEB_DSTRUCT_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace zeb {

namespace {

using dstruct_kernels::kStreamBlockSize;
using dstruct_kernels::ReadBlockSize;
using dstruct_kernels::ReadUpTo;

// ---------------------------------------------------------------------------------------------
// CRC-16 (polynomial 0x1021, most significant bit first)
// ---------------------------------------------------------------------------------------------

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}

constexpr auto kCrc16Table = MakeCrc16Table();

// ---------------------------------------------------------------------------------------------
// CRC-32 tables (reflected polynomial 0xEDB88320), slicing by 16: Table[k][b] is the register
// contribution of byte b followed by k zero bytes.
// ---------------------------------------------------------------------------------------------

constexpr uint32_t kCrc32Reflected = 0xEDB88320u;

using Crc32Tables = std::array<std::array<uint32_t, 256>, 16>;

constexpr Crc32Tables MakeCrc32Tables() {
  Crc32Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ kCrc32Reflected : crc >> 1;
    tables[0][i] = crc;
  }
  for (size_t k = 1; k < tables.size(); ++k) {
    for (size_t i = 0; i < 256; ++i) {
      const uint32_t previous = tables[k - 1][i];
      tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr Crc32Tables kCrc32Tables = MakeCrc32Tables();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kernels
// ---------------------------------------------------------------------------------------------

namespace dstruct_kernels {

uint32_t Crc32Portable(uint32_t running, const uint8_t* Data, size_t Size) {
  const auto& t = kCrc32Tables;
  uint32_t crc = running;
  for (; Size >= 16; Size -= 16, Data += 16) {
    const uint32_t w0 = LoadLittleEndian<uint32_t>(Data) ^ crc;
    const uint32_t w1 = LoadLittleEndian<uint32_t>(Data + 4);
    const uint32_t w2 = LoadLittleEndian<uint32_t>(Data + 8);
    const uint32_t w3 = LoadLittleEndian<uint32_t>(Data + 12);
    crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
          t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
          t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
          t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
  }
  for (; Size > 0; --Size, ++Data) crc = t[0][(crc ^ *Data) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace dstruct_kernels

#if ZEB_DSTRUCT_X86

// Folding. The data are a polynomial over GF(2) whose first bit (the least significant bit of
// the first byte) has the highest degree, and the running CRC is that polynomial times x^32
// modulo P. A 128-bit block A that stands D bits before a block B can be replaced by
// A * x^D mod P added to B without changing the CRC. With A = Ahi x^64 + Alo (Ahi is the first
// 64-bit lane in memory), A * x^D = Ahi * x^(D+64) + Alo * x^D. A carry-less product of two
// bit-reflected numbers is the reflected product shifted by one place; for a 64-bit lane times a
// 32-bit constant the 95-bit product lands exactly in B's frame when the constants carry a
// further factor x^-33: Ahi is multiplied by x^(D+31) mod P and Alo by x^(D-33) mod P. After the
// last fold the 16 remaining bytes hold the CRC state relative to a zero start, and the tables
// finish them together with the tail.
namespace {

// x^n mod P in plain bit order (bit i = coefficient of x^i), P = x^32 + 0x04C11DB7.
constexpr uint32_t XPowModP(unsigned n) {
  uint64_t r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x100000000ull) r ^= 0x104C11DB7ull;
  }
  return static_cast<uint32_t>(r);
}

constexpr uint32_t Reflect32(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i) r |= ((v >> i) & 1u) << (31 - i);
  return r;
}

// The two multipliers (first lane, second lane) that fold a 128-bit lane D bits forward.
struct FoldConstants {
  uint64_t FirstLane, SecondLane;
};

constexpr FoldConstants FoldBy(unsigned DistanceBits) {
  return {Reflect32(XPowModP(DistanceBits + 31)), Reflect32(XPowModP(DistanceBits - 33))};
}

constexpr FoldConstants kFold128 = FoldBy(128);
constexpr FoldConstants kFold512 = FoldBy(512);
constexpr FoldConstants kFold2048 = FoldBy(2048);

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold128(__m128i a, __m128i k,
                                                                __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load128(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i Fold512(__m512i a, __m512i k,
                                                                     __m512i next) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x00),
                                   _mm512_clmulepi64_epi128(a, k, 0x11), next, 0x96);
}

// The same constants for each of the four 128-bit lanes.
__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i Constants512(FoldConstants k) {
  const auto first = static_cast<long long>(k.FirstLane);
  const auto second = static_cast<long long>(k.SecondLane);
  return _mm512_set_epi64(second, first, second, first, second, first, second, first);
}

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i Load512(const uint8_t* p) {
  return _mm512_loadu_si512(p);
}

bool CpuHasShaExtensions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx >> 29) & 1u;
}

}  // namespace

namespace dstruct_kernels {

__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32Clmul128(uint32_t running,
                                                                const uint8_t* Data, size_t Size) {
  if (Size < 64) return Crc32Portable(running, Data, Size);
  const __m128i k512 = _mm_set_epi64x(kFold512.SecondLane, kFold512.FirstLane);
  const __m128i k128 = _mm_set_epi64x(kFold128.SecondLane, kFold128.FirstLane);
  __m128i x0 = _mm_xor_si128(Load128(Data), _mm_cvtsi32_si128(static_cast<int>(running)));
  __m128i x1 = Load128(Data + 16);
  __m128i x2 = Load128(Data + 32);
  __m128i x3 = Load128(Data + 48);
  Data += 64;
  Size -= 64;
  for (; Size >= 64; Size -= 64, Data += 64) {
    x0 = Fold128(x0, k512, Load128(Data));
    x1 = Fold128(x1, k512, Load128(Data + 16));
    x2 = Fold128(x2, k512, Load128(Data + 32));
    x3 = Fold128(x3, k512, Load128(Data + 48));
  }
  x1 = Fold128(x0, k128, x1);
  x2 = Fold128(x1, k128, x2);
  x3 = Fold128(x2, k128, x3);
  for (; Size >= 16; Size -= 16, Data += 16) x3 = Fold128(x3, k128, Load128(Data));
  alignas(16) uint8_t folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), x3);
  return Crc32Portable(Crc32Portable(0, folded, sizeof folded), Data, Size);
}

__attribute__((target("avx512f,vpclmulqdq"))) uint32_t Crc32Clmul512(uint32_t running,
                                                                     const uint8_t* Data,
                                                                     size_t Size) {
  if (Size < 256) return Crc32Clmul128(running, Data, Size);
  const __m512i k2048 = Constants512(kFold2048);
  const __m512i k512 = Constants512(kFold512);
  __m512i x0 = _mm512_xor_si512(
      Load512(Data), _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(running))));
  __m512i x1 = Load512(Data + 64);
  __m512i x2 = Load512(Data + 128);
  __m512i x3 = Load512(Data + 192);
  Data += 256;
  Size -= 256;
  for (; Size >= 256; Size -= 256, Data += 256) {
    x0 = Fold512(x0, k2048, Load512(Data));
    x1 = Fold512(x1, k2048, Load512(Data + 64));
    x2 = Fold512(x2, k2048, Load512(Data + 128));
    x3 = Fold512(x3, k2048, Load512(Data + 192));
  }
  x1 = Fold512(x0, k512, x1);
  x2 = Fold512(x1, k512, x2);
  x3 = Fold512(x2, k512, x3);
  for (; Size >= 64; Size -= 64, Data += 64) x3 = Fold512(x3, k512, Load512(Data));
  alignas(64) uint8_t folded[64];
  _mm512_store_si512(folded, x3);
  return Crc32Clmul128(Crc32Clmul128(0, folded, sizeof folded), Data, Size);
}

bool CanRunCrc32Clmul128() {
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

bool CanRunCrc32Clmul512() {
  return CanRunCrc32Clmul128() && __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("vpclmulqdq");
}

}  // namespace dstruct_kernels

#else  // not x86: only the portable kernels exist

namespace dstruct_kernels {

uint32_t Crc32Clmul128(uint32_t running, const uint8_t* Data, size_t Size) {
  return Crc32Portable(running, Data, Size);
}
uint32_t Crc32Clmul512(uint32_t running, const uint8_t* Data, size_t Size) {
  return Crc32Portable(running, Data, Size);
}
bool CanRunCrc32Clmul128() {
  return false;
}
bool CanRunCrc32Clmul512() {
  return false;
}

}  // namespace dstruct_kernels

#endif

// ---------------------------------------------------------------------------------------------
// SHA-1 kernels without the SHA extensions: the 80 rounds in scalar registers, unrolled so that
// the five working variables rotate by renaming, fed by a message schedule computed four words at
// a time in vector registers.
// ---------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kSha1RoundConstants[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};

// The 80 rounds of one block in scalar registers. AndNot tells whether the kernel may use an
// and-not instruction (BMI): with one, the choice function is quickest as two independent terms;
// without, as d ^ (b & (c ^ d)), which needs no complement.
template <bool AndNot>
class TSha1Rounds {
 public:
  // Updates State with one block, whose message schedule Schedule supplies.
  template <class TSchedule>
  [[gnu::always_inline]] static void Compress(uint32_t State[5], TSchedule& Schedule) {
    AllRounds(State, Schedule, std::make_integer_sequence<int, 16>{});
  }

 private:
  // The boolean function of round T: choice, parity, majority, parity, twenty rounds each. The
  // two terms of the choice and of the majority never share a bit, so they are added, which lets
  // them join the round's sum in any order.
  template <int T>
  [[gnu::always_inline]] static uint32_t Mix(uint32_t b, uint32_t c, uint32_t d) {
    if constexpr (T < 20) {
      if constexpr (AndNot) {
        return (b & c) + (~b & d);
      } else {
        return d ^ (b & (c ^ d));
      }
    } else if constexpr (T >= 40 && T < 60) {
      return (b & c) + (d & (b ^ c));
    } else {
      return b ^ c ^ d;
    }
  }

  // Round T, with the variables renamed instead of moved: e becomes the new a and b is rotated
  // in place. The newest variable, a, enters the sum last, so that the rest of the sum is ready
  // when it arrives and each round adds only a rotation and an addition to the chain from one a
  // to the next.
  template <int T, class TSchedule>
  [[gnu::always_inline]] static void Round(uint32_t a, uint32_t& b, uint32_t c, uint32_t d,
                                           uint32_t& e, TSchedule& Schedule) {
    e += Schedule.template WordPlusConstant<T>() + Mix<T>(b, c, d) + std::rotl(a, 5);
    b = std::rotl(b, 30);
  }

  // Rounds T to T + 4, after which the variables are back in their places.
  template <int T, class TSchedule>
  [[gnu::always_inline]] static void FiveRounds(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d,
                                                uint32_t& e, TSchedule& Schedule) {
    Round<T>(a, b, c, d, e, Schedule);
    Round<T + 1>(e, a, b, c, d, Schedule);
    Round<T + 2>(d, e, a, b, c, Schedule);
    Round<T + 3>(c, d, e, a, b, Schedule);
    Round<T + 4>(b, c, d, e, a, Schedule);
  }

  template <class TSchedule, int... Groups>
  [[gnu::always_inline]] static void AllRounds(uint32_t State[5], TSchedule& Schedule,
                                               std::integer_sequence<int, Groups...>) {
    uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];
    (FiveRounds<5 * Groups>(a, b, c, d, e, Schedule), ...);
    State[0] += a;
    State[1] += b;
    State[2] += c;
    State[3] += d;
    State[4] += e;
  }
};

// Four consecutive words of the message schedule, the first in lane 0. GCC's vector extensions
// compile to SSE2 on every x86-64 processor, to AVX forms inside the AVX2 kernel, and to the
// vector unit or plain code on other processors.
using TSha1Lanes = uint32_t __attribute__((vector_size(16)));

template <int Count>
[[gnu::always_inline]] inline TSha1Lanes RotateLanesLeft(TSha1Lanes x) {
  return (x << Count) | (x >> (32 - Count));
}

// Four big-endian words from 16 bytes.
[[gnu::always_inline]] inline TSha1Lanes LoadBigEndianLanes(const uint8_t* Bytes) {
  TSha1Lanes x;
  std::memcpy(&x, Bytes, sizeof x);
  x = (x << 16) | (x >> 16);
  return ((x & 0x00FF00FFu) << 8) | ((x >> 8) & 0x00FF00FFu);
}

// The message schedule of one block with the round constants added, computed in groups of four
// words a few rounds ahead of their use, so that the vector work runs beside the scalar rounds;
// group g holds W[4g] to W[4g + 3]. Groups 0 to 3 are the block. The recurrence
// W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) gives groups 4 to 7, except that the last
// word of a group needs the first one: it is computed with zero in place of W[t] and then
// corrected by rotl1(W[t]) = rotl2 of the first lane's sum. From t = 32 on, the recurrence applied
// to itself gives W[t] = rotl2(W[t-6] ^ W[t-16] ^ W[t-28] ^ W[t-32]), which reaches back at least
// three words, so that each later group follows from earlier groups alone.
class TSha1VectorSchedule {
 public:
  [[gnu::always_inline]] explicit TSha1VectorSchedule(const uint8_t* Block) : FBlock(Block) {
    ComputeGroups(std::make_integer_sequence<int, kLookahead>{});
  }

  // W[T] + K[T]; the words must be asked for in order.
  template <int T>
  [[gnu::always_inline]] uint32_t WordPlusConstant() {
    if constexpr (T % 4 == 0 && T / 4 + kLookahead < 20) ComputeGroup<T / 4 + kLookahead>();
    return FWords[T];
  }

 private:
  // How many groups are ready before the rounds that use them begin.
  static constexpr int kLookahead = 2;

  template <int... Groups>
  [[gnu::always_inline]] void ComputeGroups(std::integer_sequence<int, Groups...>) {
    (ComputeGroup<Groups>(), ...);
  }

  template <int G>
  [[gnu::always_inline]] void ComputeGroup() {
    TSha1Lanes* group = FGroups;
    const TSha1Lanes zero{};
    if constexpr (G < 4) {
      group[G] = LoadBigEndianLanes(FBlock + 16 * G);
    } else if constexpr (G < 8) {
      const TSha1Lanes sum = group[G - 4] ^
                             __builtin_shufflevector(group[G - 4], group[G - 3], 2, 3, 4, 5) ^
                             group[G - 2] ^ __builtin_shufflevector(group[G - 1], zero, 1, 2, 3, 4);
      group[G] = RotateLanesLeft<1>(sum) ^
                 RotateLanesLeft<2>(__builtin_shufflevector(zero, sum, 0, 1, 2, 4));
    } else {
      group[G] =
          RotateLanesLeft<2>(__builtin_shufflevector(group[G - 2], group[G - 1], 2, 3, 4, 5) ^
                             group[G - 4] ^ group[G - 7] ^ group[G - 8]);
    }
    const TSha1Lanes withConstant = group[G] + kSha1RoundConstants[G / 5];
    std::memcpy(FWords + 4 * G, &withConstant, sizeof withConstant);
  }

  const uint8_t* FBlock;
  TSha1Lanes FGroups[20];
  alignas(16) uint32_t FWords[80];
};

template <bool AndNot>
[[gnu::always_inline]] inline void Sha1Blocks(uint32_t State[5], const uint8_t* Blocks,
                                              size_t Count) {
  for (; Count > 0; --Count, Blocks += 64) {
    TSha1VectorSchedule schedule(Blocks);
    TSha1Rounds<AndNot>::Compress(State, schedule);
  }
}

}  // namespace

namespace dstruct_kernels {

void Sha1Portable(uint32_t State[5], const uint8_t* Blocks, size_t Count) {
  Sha1Blocks<false>(State, Blocks, Count);
}

}  // namespace dstruct_kernels

#if ZEB_DSTRUCT_X86

namespace {

// Four rounds of SHA-1 with the SHA extensions. w holds the message schedule in groups of four
// words (first word in the highest lane); group g >= 4 is computed in the slot of group g - 4.
// previous is the state before the preceding four rounds, whose A gives this group's E.
template <int Group>
__attribute__((target("sha,ssse3,sse4.1"), always_inline)) inline void Sha1NiRounds(
    __m128i& abcd, __m128i& previous, __m128i& e, __m128i (&w)[4]) {
  __m128i& current = w[Group % 4];
  if constexpr (Group >= 4) {
    current = _mm_sha1msg2_epu32(
        _mm_xor_si128(_mm_sha1msg1_epu32(current, w[(Group + 1) % 4]), w[(Group + 2) % 4]),
        w[(Group + 3) % 4]);
  }
  __m128i wk;
  if constexpr (Group == 0) {
    wk = _mm_add_epi32(e, current);
  } else {
    wk = _mm_sha1nexte_epu32(previous, current);
  }
  previous = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, wk, Group / 5);
}

template <int... Groups>
__attribute__((target("sha,ssse3,sse4.1"), always_inline)) inline void Sha1NiBlock(
    __m128i& abcd, __m128i& previous, __m128i& e, __m128i (&w)[4],
    std::integer_sequence<int, Groups...>) {
  (Sha1NiRounds<Groups>(abcd, previous, e, w), ...);
}

}  // namespace

namespace dstruct_kernels {

__attribute__((target("sha,ssse3,sse4.1"))) void Sha1ShaNi(uint32_t State[5], const uint8_t* Blocks,
                                                           size_t Count) {
  // Reverses the 16 bytes: big-endian words, first word in the highest lane.
  const __m128i wordOrder = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(State[4]), 0, 0, 0);
  for (; Count > 0; --Count, Blocks += 64) {
    const __m128i abcdStart = abcd;
    const __m128i eStart = e;
    __m128i w[4];
    for (int i = 0; i < 4; ++i) {
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Blocks + 16 * i)),
                              wordOrder);
    }
    __m128i previous = abcd;
    Sha1NiBlock(abcd, previous, e, w, std::make_integer_sequence<int, 20>{});
    e = _mm_sha1nexte_epu32(previous, eStart);
    abcd = _mm_add_epi32(abcd, abcdStart);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_shuffle_epi32(abcd, 0x1B));
  State[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
}

bool CanRunSha1ShaNi() {
  return CpuHasShaExtensions() && __builtin_cpu_supports("ssse3") &&
         __builtin_cpu_supports("sse4.1");
}

// The vector schedule in AVX forms, and rounds whose rotations need no copy (BMI2 rorx) and
// whose choice function takes one instruction less (BMI andn).
__attribute__((target("avx2,bmi,bmi2"))) void Sha1Avx2(uint32_t State[5], const uint8_t* Blocks,
                                                       size_t Count) {
  Sha1Blocks<true>(State, Blocks, Count);
}

bool CanRunSha1Avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}

}  // namespace dstruct_kernels

#else

namespace dstruct_kernels {

void Sha1ShaNi(uint32_t State[5], const uint8_t* Blocks, size_t Count) {
  Sha1Portable(State, Blocks, Count);
}
bool CanRunSha1ShaNi() {
  return false;
}
void Sha1Avx2(uint32_t State[5], const uint8_t* Blocks, size_t Count) {
  Sha1Portable(State, Blocks, Count);
}
bool CanRunSha1Avx2() {
  return false;
}

}  // namespace dstruct_kernels

#endif

// ---------------------------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------------------------

namespace dstruct_kernels {

constexpr TKernelPathInfo kCrc32PathInfo[] = {{"vpclmul512", CanRunCrc32Clmul512},
                                              {"pclmul128", CanRunCrc32Clmul128},
                                              {"portable", AnyProcessor}};
constinit TKernelPaths Crc32Paths(kCrc32PathInfo);

constexpr TKernelPathInfo kSha1PathInfo[] = {
    {"sha_ni", CanRunSha1ShaNi}, {"avx2", CanRunSha1Avx2}, {"portable", AnyProcessor}};
constinit TKernelPaths Sha1Paths(kSha1PathInfo);

}  // namespace dstruct_kernels

namespace {

// The kernels in the order of the paths.
constexpr std::array<dstruct_kernels::Crc32Kernel, 3> kCrc32Kernels = {
    dstruct_kernels::Crc32Clmul512, dstruct_kernels::Crc32Clmul128, dstruct_kernels::Crc32Portable};
constexpr std::array<dstruct_kernels::Sha1Kernel, 3> kSha1Kernels = {
    dstruct_kernels::Sha1ShaNi, dstruct_kernels::Sha1Avx2, dstruct_kernels::Sha1Portable};

// Incremental SHA-1: whole blocks go straight to the kernel, the rest waits in FBlock.
class Sha1Hasher {
 public:
  void Update(std::span<const uint8_t> data) {
    FLength += data.size();
    if (FFill > 0) {
      const size_t take = std::min(data.size(), FBlock.size() - FFill);
      std::memcpy(FBlock.data() + FFill, data.data(), take);
      FFill += take;
      data = data.subspan(take);
      if (FFill < FBlock.size()) return;
      FKernel(FState, FBlock.data(), 1);
      FFill = 0;
    }
    const size_t blocks = data.size() / 64;
    if (blocks > 0) FKernel(FState, data.data(), blocks);
    data = data.subspan(blocks * 64);
    std::memcpy(FBlock.data(), data.data(), data.size());
    FFill = data.size();
  }

  // Pads with 0x80, zeros and the 64-bit big-endian bit length, and returns the digest.
  TSHACode Finish() {
    const uint64_t bitLength = FLength * 8;
    uint8_t padding[72] = {0x80};
    const size_t zeros = (FFill < 56 ? 56 : 120) - FFill;
    StoreBigEndian(padding + zeros, bitLength);
    Update(std::span<const uint8_t>(padding, zeros + 8));
    TSHACode digest;
    for (size_t i = 0; i < std::size(FState); ++i) StoreBigEndian(&digest[4 * i], FState[i]);
    return digest;
  }

 private:
  dstruct_kernels::Sha1Kernel FKernel = dstruct_kernels::Sha1Paths.Select(kSha1Kernels);
  uint32_t FState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::array<uint8_t, 64> FBlock{};
  size_t FFill = 0;
  uint64_t FLength = 0;
};

// The first NumBytes bytes of Buf, never more than it holds.
std::span<const uint8_t> FirstBytes(const TBytes& Buf, int NumBytes) {
  const size_t count = NumBytes <= 0 ? 0 : std::min(static_cast<size_t>(NumBytes), Buf.size());
  return std::span<const uint8_t>(Buf).first(count);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public routines
// ---------------------------------------------------------------------------------------------

uint16_t CalcNextCRC16(uint8_t b, uint16_t crc) {
  return static_cast<uint16_t>(kCrc16Table[((crc >> 8) ^ b) & 0xFF] ^ (crc << 8));
}

uint16_t CRC16ofBuffer(std::span<const uint8_t> Data, TCRC16Mode Mode) {
  uint16_t crc = Mode == crcCCITT ? 0xFFFF : 0;
  for (uint8_t b : Data) crc = CalcNextCRC16(b, crc);
  return crc;
}

uint16_t CRC16ofBuffer(const TBytes& Buf, int NumBytes, TCRC16Mode Mode) {
  return CRC16ofBuffer(FirstBytes(Buf, NumBytes), Mode);
}

uint32_t CalcNextCRC32(uint8_t b, uint32_t crc) {
  return kCrc32Tables[0][(crc ^ b) & 0xFF] ^ (crc >> 8);
}

uint32_t UpdateCRC32(uint32_t runningCrc, std::span<const uint8_t> Data) {
  return dstruct_kernels::Crc32Paths.Select(kCrc32Kernels)(runningCrc, Data.data(), Data.size());
}

uint32_t CRC32ofBuffer(std::span<const uint8_t> Data) {
  return ~UpdateCRC32(0xFFFFFFFFu, Data);
}

uint32_t CRC32ofBuffer(const void* Data, size_t Size) {
  return CRC32ofBuffer(std::span<const uint8_t>(static_cast<const uint8_t*>(Data), Size));
}

uint32_t CRC32ofBuffer(const TBytes& Buf, int NumBytes) {
  return CRC32ofBuffer(FirstBytes(Buf, NumBytes));
}

std::optional<uint32_t> CalcCRC32ofFile(const std::string& FileName) {
  try {
    TFileStream file(FileName, fmOpenRead);
    std::vector<uint8_t> block(kStreamBlockSize);
    uint32_t running = 0xFFFFFFFFu;
    while (const size_t got = ReadUpTo(file, block.data(), block.size())) {
      running = UpdateCRC32(running, std::span<const uint8_t>(block.data(), got));
    }
    return ~running;
  } catch (const EStreamError&) {  // cannot open (EFOpenError) or read (EReadError)
    return std::nullopt;
  }
}

TSHACode SHA1FromBuffer(std::span<const uint8_t> Data) {
  Sha1Hasher hasher;
  hasher.Update(Data);
  return hasher.Finish();
}

TSHACode SHA1FromString(std::string_view s) {
  return SHA1FromBuffer(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

TSHACode SHA1FromStream(TStream& Stream) {
  Sha1Hasher hasher;
  std::vector<uint8_t> block(ReadBlockSize(Stream, kStreamBlockSize, 1));
  while (const size_t got = ReadUpTo(Stream, block.data(), block.size())) {
    hasher.Update(std::span<const uint8_t>(block.data(), got));
  }
  return hasher.Finish();
}

TSHACode SHA1FromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead);
  return SHA1FromStream(file);
}

std::string SHA1DigestToHex(const TSHACode& Digest) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * Digest.size());
  for (uint8_t b : Digest) {
    hex += kHexDigits[b >> 4];
    hex += kHexDigits[b & 0xF];
  }
  return hex;
}

}  // namespace zeb
