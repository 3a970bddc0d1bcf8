// Base64 and ASCII85 of core/dstruct.h. The stream routines work block by block: an encoder
// takes whole groups of input bytes per block (only the last block ends with a partial group),
// a decoder is a small state machine that carries an unfinished group from one block to the
// next.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/detail/dstruct_kernels.h"
#include "core/dstruct.h"
#include "platform/stream.h"

namespace zeb {

namespace {

using dstruct_kernels::kStreamBlockSize;
using dstruct_kernels::ReadBlockSize;
using dstruct_kernels::ReadUpTo;

bool IsLineBreak(uint8_t c) {
  return c == '\r' || c == '\n';
}

char* PutLineBreak(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// Writes the Count (0 .. 4) least significant bytes of v, most significant first.
uint8_t* PutBigEndian(uint8_t* out, uint32_t v, int Count) {
  uint8_t word[4];
  StoreBigEndian(word, v);
  return std::copy(word + 4 - Count, word + 4, out);
}

// Reads the input stream block by block, Block bytes at a time (a multiple of the encoder's
// group size Granule, so that only the last block ends with a partial group), and writes what
// Encode makes of each block; MaxText(n) bounds the text of n bytes.
template <class EncodeBlock, class TextBound>
void EncodeStream(TStream& InStream, TStream& OutStream, size_t Block, size_t Granule,
                  TextBound MaxText, EncodeBlock Encode) {
  std::vector<uint8_t> input(ReadBlockSize(InStream, Block, Granule));
  std::string text(MaxText(input.size()), '\0');
  while (const size_t got = ReadUpTo(InStream, input.data(), input.size())) {
    const char* end = Encode(input.data(), got, text.data());
    OutStream.WriteBuffer(text.data(), end - text.data());
  }
}

// Feeds the input stream block by block into Decoder and writes the decoded bytes, up to the
// first malformed group. Returns the decoder's result.
template <class Decoder>
int DecodeStream(TStream& InStream, TStream& OutStream, Decoder& decoder) {
  std::vector<uint8_t> text(ReadBlockSize(InStream, kStreamBlockSize, 1));
  std::vector<uint8_t> bytes(Decoder::MaxOutput(text.size()));
  while (const size_t got = ReadUpTo(InStream, text.data(), text.size())) {
    const size_t n = decoder.Feed(std::span<const uint8_t>(text.data(), got), bytes.data());
    OutStream.WriteBuffer(bytes.data(), static_cast<int64_t>(n));
    if (decoder.Result() != 0) return decoder.Result();
  }
  const size_t n = decoder.Finish(bytes.data());
  OutStream.WriteBuffer(bytes.data(), static_cast<int64_t>(n));
  return decoder.Result();
}

// ---------------------------------------------------------------------------------------------
// Base64
// ---------------------------------------------------------------------------------------------

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kBase64LineBytes = 45;  // one line of 60 characters

// The two characters of every 12-bit value: a 24-bit group takes two lookups.
using CharPair = std::array<char, 2>;

constexpr std::array<CharPair, 4096> MakeBase64Pairs() {
  std::array<CharPair, 4096> pairs{};
  for (size_t v = 0; v < pairs.size(); ++v)
    pairs[v] = {kBase64Alphabet[v >> 6], kBase64Alphabet[v & 63]};
  return pairs;
}

constexpr auto kBase64Pairs = MakeBase64Pairs();

// Decoding: kBase64Values[i][c] is the value of character c placed for position i of a group of
// four (shifted left by 18 - 6 i), or kNotInAlphabet, which survives OR-ing the four together.
constexpr uint32_t kNotInAlphabet = 0x01000000;

constexpr std::array<std::array<uint32_t, 256>, 4> MakeBase64Values() {
  std::array<std::array<uint32_t, 256>, 4> shifted{};
  for (auto& table : shifted) table.fill(kNotInAlphabet);
  for (uint32_t v = 0; v < 64; ++v) {
    const auto c = static_cast<uint8_t>(kBase64Alphabet[v]);
    for (int i = 0; i < 4; ++i) shifted[i][c] = v << (18 - 6 * i);
  }
  return shifted;
}

constexpr auto kBase64Values = MakeBase64Values();

// The 24 bits of the four characters at p, or a value with kNotInAlphabet set.
uint32_t LookUpGroup(const uint8_t* p) {
  return kBase64Values[0][p[0]] | kBase64Values[1][p[1]] | kBase64Values[2][p[2]] |
         kBase64Values[3][p[3]];
}

char* PutBase64Group(char* out, uint32_t group) {
  std::memcpy(out, kBase64Pairs[group >> 12].data(), 2);
  std::memcpy(out + 2, kBase64Pairs[group & 0xFFF].data(), 2);
  return out + 4;
}

// Base64 of Size bytes without line breaks, '=' padded; returns the end of the text.
char* EncodeBase64Text(const uint8_t* in, size_t Size, char* out) {
  for (; Size >= 8; Size -= 6, in += 6) {  // two groups per 8-byte load
    const uint64_t v = LoadBigEndian<uint64_t>(in);
    out = PutBase64Group(out, static_cast<uint32_t>(v >> 40));
    out = PutBase64Group(out, static_cast<uint32_t>(v >> 16) & 0xFFFFFF);
  }
  for (; Size >= 3; Size -= 3, in += 3) out = PutBase64Group(out, in[0] << 16 | in[1] << 8 | in[2]);
  if (Size > 0) {
    PutBase64Group(out, in[0] << 16 | (Size == 2 ? in[1] << 8 : 0));
    if (Size == 1) out[2] = '=';
    out[3] = '=';
    out += 4;
  }
  return out;
}

char* EncodeBase64Lines(const uint8_t* in, size_t Size, char* out) {
  for (size_t done = 0; done < Size; done += kBase64LineBytes) {
    out = EncodeBase64Text(in + done, std::min(kBase64LineBytes, Size - done), out);
    out = PutLineBreak(out);
  }
  return out;
}

// The text of Size bytes: 4 characters per started group of 3 and a line break per started
// line.
size_t MaxBase64Text(size_t Size) {
  return (Size + 2) / 3 * 4 + 2 * ((Size + kBase64LineBytes - 1) / kBase64LineBytes);
}

// Base64 text to bytes. Groups of four alphabet characters that arrive in one piece take the
// table path; line breaks, padding, groups split between blocks and errors go character by
// character.
class Base64Decoder {
 public:
  // The 8-byte stores of the table path write two bytes beyond their six.
  static size_t MaxOutput(size_t TextSize) { return TextSize / 4 * 3 + 8; }

  // Decodes Text into out and returns the number of bytes written; stops at a malformed group.
  size_t Feed(std::span<const uint8_t> Text, uint8_t* out) {
    const uint8_t* p = Text.data();
    const uint8_t* const end = p + Text.size();
    uint8_t* o = out;
    while (p < end && FResult == 0) {
      if (FFill == 0 && !FPadded) {
        for (; end - p >= 8; p += 8, o += 6) {  // two groups per 8-byte store
          const uint32_t first = LookUpGroup(p), second = LookUpGroup(p + 4);
          if ((first | second) & kNotInAlphabet) break;
          StoreBigEndian(o, uint64_t{first} << 40 | uint64_t{second} << 16);
        }
        for (; end - p >= 4; p += 4) {
          const uint32_t group = LookUpGroup(p);
          if (group & kNotInAlphabet) break;
          o = PutBigEndian(o, group, 3);
        }
        if (p == end) break;
      }
      o = Consume(*p++, o);
    }
    return static_cast<size_t>(o - out);
  }

  // Text that ends inside a group is malformed.
  size_t Finish(uint8_t*) {
    if (FResult == 0 && FFill > 0) FResult = -1;
    return 0;
  }

  int Result() const { return FResult; }

 private:
  uint8_t* Consume(uint8_t c, uint8_t* out) {
    if (IsLineBreak(c)) return out;
    const uint32_t value = kBase64Values[3][c];
    const bool padding = c == '=' && FFill >= 2;
    // After a padded group only line breaks may follow; after a '=' only another '='.
    if (FPadded || (!padding && (value == kNotInAlphabet || FPads > 0))) {
      FResult = -1;
      return out;
    }
    FGroup = FGroup << 6 | (padding ? 0 : value);
    FPads += padding;
    if (++FFill < 4) return out;
    out = PutBigEndian(out, FGroup >> (8 * FPads), 3 - FPads);
    FPadded = FPads > 0;
    FGroup = 0;
    FFill = 0;
    FPads = 0;
    return out;
  }

  uint32_t FGroup = 0;   // the 6-bit values of the unfinished group
  int FFill = 0;         // characters in the unfinished group
  int FPads = 0;         // '=' among them
  bool FPadded = false;  // a padded group ended the data
  int FResult = 0;
};

// ---------------------------------------------------------------------------------------------
// ASCII85
// ---------------------------------------------------------------------------------------------

constexpr int kAscii85GroupsPerLine = 12;

// Writes the Count least significant base-85 digits of v, most significant first.
char* PutAscii85Digits(char* out, uint32_t v, int Count) {
  char digits[5];
  for (int i = 4; i >= 0; --i) {
    digits[i] = static_cast<char>('!' + v % 85);
    v /= 85;
  }
  std::memcpy(out, digits + 5 - Count, Count);
  return out + Count;
}

class Ascii85Encoder {
 public:
  explicit Ascii85Encoder(bool LineBreaks) : FLineBreaks(LineBreaks) {}

  static size_t MaxText(size_t Size) {
    return Size / 4 * 5 + 5 + 2 * (Size / (4 * kAscii85GroupsPerLine) + 1);
  }

  // Encodes Size bytes; only the last call may end with a partial group.
  char* Encode(const uint8_t* in, size_t Size, char* out) {
    for (size_t done = 0; done < Size; done += 4) {
      const int count = static_cast<int>(std::min<size_t>(4, Size - done));
      uint32_t v = 0;
      for (int i = 0; i < count; ++i) v = v << 8 | in[done + i];
      if (count == 4 && v == 0) {
        *out++ = 'z';
        continue;
      }
      out = PutAscii85Digits(out, v, count + 1);
      if (FLineBreaks && ++FGroupsOnLine == kAscii85GroupsPerLine) {
        out = PutLineBreak(out);
        FGroupsOnLine = 0;
      }
    }
    return out;
  }

 private:
  bool FLineBreaks;
  int FGroupsOnLine = 0;
};

class Ascii85Decoder {
 public:
  static size_t MaxOutput(size_t TextSize) { return 4 * TextSize; }  // 'z' gives four bytes

  // Decodes Text into out and returns the number of bytes written; stops at a rejected group.
  size_t Feed(std::span<const uint8_t> Text, uint8_t* out) {
    uint8_t* o = out;
    for (const uint8_t c : Text) {
      if (FResult != 0) break;
      o = Consume(c, o);
    }
    return static_cast<size_t>(o - out);
  }

  // The end of the text without an end mark ends the last group.
  size_t Finish(uint8_t* out) {
    if (FResult != 0 || FEnded) return 0;
    if (FTilde) return Fail(-4, out) - out;
    return EndGroup(out) - out;
  }

  int Result() const { return FResult; }

 private:
  uint8_t* Consume(uint8_t c, uint8_t* out) {
    if (IsLineBreak(c)) return out;
    if (FEnded) return Fail(-4, out);
    if (FTilde) {
      if (c != '>') return Fail(-4, out);
      FEnded = true;
      return EndGroup(out);
    }
    if (c == '~') {
      FTilde = true;
      return out;
    }
    if (c == 'z') return FCount == 0 ? PutBigEndian(out, 0, 4) : Fail(-2, out);
    if (c < '!' || c > 'u') return Fail(-1, out);
    FValue = FValue * 85 + (c - '!');
    return ++FCount == 5 ? EndGroup(out) : out;
  }

  // Writes the group of FCount characters: one byte less than characters, if they hold it.
  uint8_t* EndGroup(uint8_t* out) {
    if (FCount == 0) return out;
    const int bytes = FCount - 1;
    if (bytes == 0 || (FValue >> (8 * bytes)) != 0) return Fail(-3, out);
    out = PutBigEndian(out, static_cast<uint32_t>(FValue), bytes);
    FValue = 0;
    FCount = 0;
    return out;
  }

  uint8_t* Fail(int Code, uint8_t* out) {
    FResult = Code;
    return out;
  }

  uint64_t FValue = 0;  // value of the digits of the unfinished group
  int FCount = 0;       // digits in the unfinished group
  bool FTilde = false;  // a '~' waits for its '>'
  bool FEnded = false;  // "~>" was read
  int FResult = 0;
};

}  // namespace

void EncodeBase64(TStream& InStream, TStream& OutStream, bool LineBreaks) {
  constexpr size_t block = kStreamBlockSize / kBase64LineBytes * kBase64LineBytes;
  if (LineBreaks) {
    EncodeStream(InStream, OutStream, block, kBase64LineBytes, MaxBase64Text, EncodeBase64Lines);
  } else {
    EncodeStream(InStream, OutStream, block, kBase64LineBytes, MaxBase64Text, EncodeBase64Text);
  }
}

int DecodeBase64(TStream& InStream, TStream& OutStream) {
  Base64Decoder decoder;
  return DecodeStream(InStream, OutStream, decoder);
}

void EncodeASCII85(TStream& InStream, TStream& OutStream, bool LineBreaks) {
  Ascii85Encoder encoder(LineBreaks);
  EncodeStream(InStream, OutStream, kStreamBlockSize, 4, Ascii85Encoder::MaxText,
               [&encoder](const uint8_t* in, size_t Size, char* out) {
                 return encoder.Encode(in, Size, out);
               });
  OutStream.WriteBuffer("~>", 2);
}

int DecodeASCII85(TStream& InStream, TStream& OutStream) {
  Ascii85Decoder decoder;
  return DecodeStream(InStream, OutStream, decoder);
}

}  // namespace zeb
