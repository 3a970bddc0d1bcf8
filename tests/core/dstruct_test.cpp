// Checksums, digests, encodings and combinatorics of core/dstruct.h. Reference values come from
// zlib (crc32) and OpenSSL (SHA1), linked into the tests only, and from Python's binascii and
// base64 modules (stored below).
#include "core/dstruct.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/detail/dstruct_kernels.h"
#include "platform/stream.h"
#include "tests/support/kernel_paths.h"
#include "tests/support/scratch.h"
#include "tests/support/zlib_crc.h"

namespace zeb {
namespace {

using test_support::TScratchDir;
using test_support::TScratchFile;
using test_support::ZlibCrc32;

// Views the characters of s as unsigned bytes without copying, so the span is only usable while
// the string's storage lives; the tests pass literals or strings that outlive the call.
std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Seeded Mersenne Twister, so every run and every machine sees the same bytes and a failing length
// or offset can be reproduced; each byte is the low 8 bits of one generator output.
TBytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 generator(seed);
  TBytes bytes(n);
  for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// Reference digest from OpenSSL's one-shot SHA1, written straight into the digest array's storage.
TSHACode OpenSslSha1(std::span<const uint8_t> data) {
  TSHACode digest;
  SHA1(data.data(), data.size(), digest.data());
  return digest;
}

// ---------------------------------------------------------------------------------------------
// CRC
// ---------------------------------------------------------------------------------------------

TEST(DStructCrc, CheckValues) {
  // The usual CRC check string, nine ASCII digits; the CRC-32 result is compared with zlib rather
  // than with a stored constant.
  const auto check = Bytes("123456789");
  EXPECT_EQ(CRC32ofBuffer(check), ZlibCrc32(check));
  EXPECT_EQ(CRC16ofBuffer(check, crcZModem), 0x31C3);
  EXPECT_EQ(CRC16ofBuffer(check, crcCCITT), 0x29B1);
  // Nothing fed: CRC-16 keeps its initial value, CRC-32 is the complement of its start.
  EXPECT_EQ(CRC16ofBuffer(TBytes{}, 0, crcZModem), 0x0000);
  // CCITT starts its register at 0xFFFF and ZModem at 0, so with no bytes each returns its own
  // start value.
  EXPECT_EQ(CRC16ofBuffer(TBytes{}, 0, crcCCITT), 0xFFFF);
  EXPECT_EQ(CRC32ofBuffer(TBytes{}, 0), 0u);
  // A null pointer with a zero count must give the empty checksum without touching memory.
  EXPECT_EQ(CRC32ofBuffer(nullptr, 0), 0u);
}

TEST(DStructCrc, Crc16MatchesPythonCrcHqx) {
  // binascii.crc_hqx(data, 0) and binascii.crc_hqx(data, 0xFFFF).
  struct Case {
    std::string Data;
    uint16_t ZModem, CCITT;
  };
  // All 256 byte values in order, so every entry of a table-driven CRC is used at least once.
  std::string all(256, '\0');
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  const Case cases[] = {
      {"A", 0x58E5, 0xB915},
      {"The quick brown fox jumps over the lazy dog", 0xF0C8, 0x8FDD},
      {all, 0x7E55, 0x3FBD},
  };
  for (const auto& c : cases) {
    // The data size in the failure message tells which of the three cases failed, since the
    // 256-byte case does not print readably.
    EXPECT_EQ(CRC16ofBuffer(Bytes(c.Data), crcZModem), c.ZModem) << c.Data.size();
    EXPECT_EQ(CRC16ofBuffer(Bytes(c.Data), crcCCITT), c.CCITT) << c.Data.size();
  }
}

TEST(DStructCrc, NumBytesIsClampedToTheBuffer) {
  const TBytes buf = RandomBytes(100, 1);
  // A count of 40 limits the checksum to the first 40 bytes, while 1000 is cut back to the 100
  // bytes the buffer holds.
  EXPECT_EQ(CRC32ofBuffer(buf, 40), ZlibCrc32(std::span(buf).first(40)));
  EXPECT_EQ(CRC32ofBuffer(buf, 1000), ZlibCrc32(buf));
  // A negative count means no bytes, so CRC-32 gives 0 and CCITT-16 its start value 0xFFFF, as
  // with an empty buffer.
  EXPECT_EQ(CRC32ofBuffer(buf, -5), 0u);
  EXPECT_EQ(CRC16ofBuffer(buf, 1000, crcCCITT), CRC16ofBuffer(buf, 100, crcCCITT));
  EXPECT_EQ(CRC16ofBuffer(buf, -1, crcCCITT), 0xFFFF);
}

// Checks Ours(piece) == Reference(piece) for pieces of random bytes of every length up to 1024,
// which crosses each block and tail size of the CRC-32 and SHA-1 paths (16, 64 and 256 bytes
// folded per step, 64-byte SHA-1 blocks padded at 55/56 bytes), and long ones that run many
// blocks and end in a tail; each starting off every alignment a vector load could care about.
template <class TOurs, class TReference>
void ExpectEqualOnEveryPiece(TOurs Ours, TReference Reference) {
  // Lengths 0 through 1024 one by one, then 4099 and 65553 bytes for runs of many blocks that end
  // in a partial one.
  std::vector<size_t> lengths(1025);
  for (size_t n = 0; n < lengths.size(); ++n) lengths[n] = n;
  lengths.insert(lengths.end(), {4096 + 3, 65536 + 17});
  // 70000 bytes is enough for the largest piece: offset 63 plus 65553 bytes ends at byte 65616.
  const TBytes data = RandomBytes(70000, 2);
  for (size_t offset : {0, 1, 3, 8, 15, 33, 63})
    for (size_t n : lengths) {
      const auto piece = std::span(data).subspan(offset, n);
      // ASSERT ends this helper at the first mismatch instead of reporting thousands of failures
      // for one faulty path.
      ASSERT_EQ(Ours(piece), Reference(piece)) << "offset " << offset << " length " << n;
    }
}

// Every CRC-32 path against zlib: equal results on every machine.
class Crc32PathTest : public test_support::TKernelPathTest<dstruct_kernels::Crc32Paths> {};

// Runs once for each CRC-32 path listed in Crc32Paths; the lambda picks the span overload of
// CRC32ofBuffer.
TEST_P(Crc32PathTest, MatchesZlibOnEveryLengthAndAlignment) {
  ExpectEqualOnEveryPiece([](std::span<const uint8_t> piece) { return CRC32ofBuffer(piece); },
                          [](std::span<const uint8_t> piece) { return ZlibCrc32(piece); });
}

// A running value from an earlier piece continues into the folding of the next one.
TEST_P(Crc32PathTest, RunningValueContinuesAcrossPieces) {
  const TBytes data = RandomBytes(9000, 7);
  const auto all = std::span<const uint8_t>(data);
  for (size_t head : {1u, 63u, 333u, 4099u}) {
    // UpdateCRC32 works on the raw register: it is started at 0xFFFFFFFF and only the final value
    // is complemented, which is what makes the result equal to zlib's. Heads of 1, 63, 333 and
    // 4099 bytes split the data before, inside and after the folded blocks.
    const uint32_t running = UpdateCRC32(0xFFFFFFFFu, all.first(head));
    EXPECT_EQ(~UpdateCRC32(running, all.subspan(head)), ZlibCrc32(all)) << "head " << head;
  }
}

// Creates one instance of the parameterized suite per path in Crc32Paths.
ZEB_INSTANTIATE_FOR_EVERY_PATH(Crc32PathTest, dstruct_kernels::Crc32Paths);

TEST(DStructCrc, RunningValueRoutinesAgree) {
  const TBytes data = RandomBytes(3000, 3);
  uint32_t byteByByte = 0xFFFFFFFFu;
  // CalcNextCRC32 feeds one byte at a time and gives the reference register value for the
  // piecewise run below.
  for (uint8_t b : data) byteByByte = CalcNextCRC32(b, byteByByte);
  uint32_t pieces = 0xFFFFFFFFu;
  // Piece lengths follow step = 3 * step + 1: 1, 4, 13, 40, 121, 364 and 1093 bytes, and then a
  // last piece of 1364, because the next step of 3280 is cut to the 1364 bytes left after byte
  // 1636.
  for (size_t start = 0, step = 1; start < data.size(); start += step, step = step * 3 + 1) {
    pieces =
        UpdateCRC32(pieces, std::span(data).subspan(start, std::min(step, data.size() - start)));
  }
  EXPECT_EQ(byteByByte, pieces);
  EXPECT_EQ(~pieces, ZlibCrc32(data));
  // The pointer and length overload must agree with the span overload and with zlib.
  EXPECT_EQ(CRC32ofBuffer(data.data(), data.size()), ZlibCrc32(data));
}

TEST(DStructCrc, FileChecksumOrUnambiguousFailure) {
  const TBytes content = RandomBytes(200000, 4);  // several read blocks
  const TScratchFile file(content);
  // The 200000-byte file is read in several blocks, so the running CRC must continue across each
  // read.
  EXPECT_EQ(CalcCRC32ofFile(file.Path), ZlibCrc32(content));
  const TScratchFile empty;
  // An empty file still yields a value, 0, while a missing path or a directory yields an empty
  // optional instead.
  EXPECT_EQ(CalcCRC32ofFile(empty.Path), 0u);  // a valid checksum, not a failure
  EXPECT_FALSE(CalcCRC32ofFile(file.Path + ".missing").has_value());
  const TScratchDir dir;
  EXPECT_FALSE(CalcCRC32ofFile(dir.Path).has_value());
}

// ---------------------------------------------------------------------------------------------
// SHA-1
// ---------------------------------------------------------------------------------------------

TEST(DStructSha1, KnownDigests) {
  // SHA1DigestToHex writes uppercase hex digits, as these expected strings show.
  EXPECT_EQ(SHA1DigestToHex(SHA1FromString("123456789")),
            "F7C3BC1D808E04732ADF679965CCC34CA7AE3441");
  EXPECT_EQ(SHA1DigestToHex(SHA1FromString("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  TMemoryStream empty;
  // An empty memory stream hashes zero bytes, which gives the digest of the empty message.
  EXPECT_EQ(SHA1DigestToHex(SHA1FromStream(empty)), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(DStructSha1, StringDigestCoversEveryByte) {
  // UTF-8 text: every byte counts, not one byte per character.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e, \xE2\x82\xAC 5";
  // The string holds multi-byte UTF-8 sequences, so its digest must equal OpenSSL's over the raw
  // bytes.
  EXPECT_EQ(SHA1FromString(text), OpenSslSha1(Bytes(text)));
  // Dropping only the last byte must change the digest, so no trailing byte is left out of the
  // hash.
  EXPECT_NE(SHA1FromString(text), SHA1FromString(text.substr(0, text.size() - 1)));
  // Built with an explicit length so the embedded zero stays inside the string and must be hashed,
  // not taken as its end.
  const std::string withZero("a\0b", 3);
  EXPECT_EQ(SHA1FromString(withZero), OpenSslSha1(Bytes(withZero)));
}

// Every SHA-1 path against OpenSSL: the padding boundaries, whole and partial blocks at every
// alignment, and a stream read in several blocks from a position inside it.
class Sha1PathTest : public test_support::TKernelPathTest<dstruct_kernels::Sha1Paths> {};

TEST_P(Sha1PathTest, MatchesOpenSslOnEveryLengthAndAlignment) {
  // The library function is passed directly as the reference, since it already takes a span of
  // bytes.
  ExpectEqualOnEveryPiece([](std::span<const uint8_t> piece) { return SHA1FromBuffer(piece); },
                          OpenSslSha1);
  const TBytes data = RandomBytes(150000, 5);
  TMemoryStream stream;
  stream.WriteBuffer(data.data(), data.size());
  // Starting at 1001, which is not a multiple of 64, the stream digest covers only the bytes from
  // the current position to the end.
  stream.SetPosition(1001);
  EXPECT_EQ(SHA1FromStream(stream), OpenSslSha1(std::span(data).subspan(1001)));
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(Sha1PathTest, dstruct_kernels::Sha1Paths);

TEST(DStructSha1, StreamFromPositionAndFile) {
  const TBytes content = RandomBytes(150000, 6);
  TMemoryStream stream;
  stream.WriteBuffer(content.data(), content.size());
  stream.SetPosition(1000);
  EXPECT_EQ(SHA1FromStream(stream), OpenSslSha1(std::span(content).subspan(1000)));
  // Hashing a stream consumes it: the position ends at the stream's size.
  EXPECT_EQ(stream.Position(), stream.Size());

  const TScratchFile file(content);
  EXPECT_EQ(SHA1FromFile(file.Path), OpenSslSha1(content));
  // A missing file throws EFOpenError here, while CalcCRC32ofFile reports the same case through an
  // empty optional.
  EXPECT_THROW(SHA1FromFile(file.Path + ".missing"), EFOpenError);
}

// ---------------------------------------------------------------------------------------------
// Base64 and ASCII85
// ---------------------------------------------------------------------------------------------

using Encoder = void (*)(TStream&, TStream&, bool);
using Decoder = int (*)(TStream&, TStream&);

// The input stream is rewound before encoding because the encoders read from the current position
// on; the output is taken from the whole memory of the output stream.
std::string Encode(Encoder encode, std::span<const uint8_t> data, bool lineBreaks) {
  TMemoryStream in, out;
  in.WriteBuffer(data.data(), data.size());
  in.SetPosition(0);
  encode(in, out, lineBreaks);
  return std::string(reinterpret_cast<const char*>(out.Memory()), out.Size());
}

// Result is the decoder's status, 0 on success and a negative code on failure. Bytes holds
// whatever was written before the decoder stopped.
struct Decoded {
  int Result;
  std::string Bytes;
};

// The text is copied into a stream and rewound, and the decoded output is read back from the
// output stream's memory.
Decoded Decode(Decoder decode, std::string_view text) {
  TMemoryStream in, out;
  in.WriteBuffer(text.data(), text.size());
  in.SetPosition(0);
  const int result = decode(in, out);
  return {result, std::string(reinterpret_cast<const char*>(out.Memory()), out.Size())};
}

TEST(DStructBase64, MatchesPythonBase64) {
  // base64.b64encode
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Man", "TWFu"},
      {"fo", "Zm8="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE\x80\x7F", 5), "AP/+gH8="},
  };
  for (const auto& [plain, text] : cases) {
    // Each pair is checked in both directions, so the encoder output and the decoder input are the
    // same text.
    EXPECT_EQ(Encode(EncodeBase64, Bytes(plain), false), text);
    EXPECT_EQ(Decode(DecodeBase64, text).Bytes, plain);
  }
  // 46 bytes: one full line of 45 bytes (60 characters), then one of a single byte.
  TBytes ramp(46);
  // Bytes 0 to 45: the first 45 bytes fill one 60-character line, and the 46th byte is encoded as
  // four characters with two '=' pads.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
  const std::string full =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKiss"
      "LQ==";
  EXPECT_EQ(Encode(EncodeBase64, ramp, false), full);
  // With line breaks every line ends in CR LF, the last short line included.
  EXPECT_EQ(Encode(EncodeBase64, ramp, true),
            full.substr(0, 60) + "\r\n" + full.substr(60) + "\r\n");
}

TEST(DStructEncodings, ReadFromAndWriteAtTheStreamPositions) {
  for (const auto& [encode, text] :
       {std::pair<Encoder, std::string>{EncodeBase64, "TWFuIA=="}, {EncodeASCII85, "9jqo^~>"}}) {
    TMemoryStream in, out;
    in.WriteBuffer("xxMan ", 6);
    in.SetPosition(2);
    out.WriteBuffer("abc", 3);
    out.SetPosition(2);
    encode(in, out, false);
    const std::string written(reinterpret_cast<const char*>(out.Memory()), out.Size());
    EXPECT_EQ(written, "ab" + text);  // "Man " from position 2, written over the 'c'
  }
}

TEST(DStructBase64, LineBreaksAnywhereAreSkipped) {
  // CR and LF may appear before, inside and between the groups, even between the two '=' pads, and
  // are all skipped.
  const Decoded d = Decode(DecodeBase64, "\r\nT\nW\r\rFu\r\nTQ=\n=\r\n");
  EXPECT_EQ(d.Result, 0);
  EXPECT_EQ(d.Bytes, "ManM");
}

TEST(DStructBase64, RejectsMalformedTextAfterTheGoodGroups) {
  const struct {
    const char* Text;
    const char* Written;  // the bytes of the groups before the malformed one
  } cases[] =
      {
          {"TWFu.WFu", "Man"},  // '.' lies between '+' and 'z' but is not in the alphabet
          {"TWFu TWFu", "Man"}, {"TWFu\tWFu", "Man"}, {"TWF\x80", ""},
          {"=AAA", ""},         {"T===", ""},         {"TW=u", ""},
          {"TQ==TWFu", "M"},    {"TQ==\r\n=", "M"},   {"TWF", ""},  // ends inside a group
          {"TWFuT", "Man"},
      };
  for (const auto& c : cases) {
    // Every case must fail with -1 and leave the bytes of the complete groups before the bad one,
    // so the output shows how far decoding got.
    const Decoded d = Decode(DecodeBase64, c.Text);
    EXPECT_EQ(d.Result, -1) << c.Text;
    EXPECT_EQ(d.Bytes, c.Written) << c.Text;
  }
}

TEST(DStructAscii85, KnownEncodings) {
  // Full groups as base64.a85encode writes them; short final groups keep only their own value.
  const std::pair<std::string, std::string> cases[] = {
      {"", "~>"},
      {std::string(4, '\0'), "z~>"},
      {"A", "!b~>"},
      {"Man is d", "9jqo^BlbD-~>"},
      {"\xFF\xFF\xFF\xFF", "s8W-!~>"},
      {std::string("\0\0\0\0abcd\0\0\0\0", 12), "z@:E_Wz~>"},
  };
  // Each pair is checked in both directions, and decoding must report success with status 0.
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Encode(EncodeASCII85, Bytes(plain), false), text);
    const Decoded d = Decode(DecodeASCII85, text);
    EXPECT_EQ(d.Result, 0) << text;
    EXPECT_EQ(d.Bytes, plain) << text;
  }
}

TEST(DStructAscii85, LineBreakAfterEveryTwelfthGroupNotCountingZ) {
  // A zero group, then 12 groups of the bytes 1 to 48, then another zero group. The 'z' of the
  // first does not count toward the 12, so the line break comes after the twelfth five-character
  // group.
  TBytes data(4 + 48 + 4);  // zero group, 12 groups 1..48, zero group
  for (size_t i = 0; i < 48; ++i) data[4 + i] = static_cast<uint8_t>(i + 1);
  const std::string groups =
      "!<N?+\"U52;#mq%K%1Wm[&J>`k'c%T&)&aG6*?H:F+X/-V,pjuf.4Qi!/M8\\1";  // a85encode
  EXPECT_EQ(Encode(EncodeASCII85, data, true), "z" + groups + "\r\nz~>");
}

TEST(DStructAscii85, EndMarkAndLineBreaks) {
  // A line break between '~' and '>' does not stop the end mark from being recognized, and the
  // line breaks after it are ignored.
  EXPECT_EQ(Decode(DecodeASCII85, "9jqo^\r\nBlbD-~\n>\r\n").Bytes, "Man is d");
  const Decoded unterminated = Decode(DecodeASCII85, "9jqo^!b");  // end of input ends the text
  EXPECT_EQ(unterminated.Result, 0);
  // "!b" is a two-character final group, which decodes to the single byte 'A'.
  EXPECT_EQ(unterminated.Bytes, "Man A");
}

TEST(DStructAscii85, RejectsMalformedTextAfterTheGoodGroups) {
  const struct {
    const char* Text;
    int Result;
    const char* Written;
  } cases[] = {
      {"9jqo^Bl v~>", -1, "Man "},     {"9jqo^Blb{D~>", -1, "Man "},
      {"9jqo^Blz~>", -2, "Man "},      {"s8W-\"~>", -3, ""},  // 2^32
      {"9jqo^s8~>", -3, "Man "},                              // two digits above 255
      {"9jqo^!~>", -3, "Man "},                               // one character cannot hold a byte
      {"9jqo^BlbD-!", -3, "Man is d"}, {"9jqo^~x", -4, "Man "},
      {"9jqo^~", -4, "Man "},          {"9jqo^~>!!", -4, "Man "},
  };
  // Codes shown by these cases: -1 for a character outside the alphabet, -2 for 'z' inside a
  // group, and -3 for a group whose value cannot be held. -4 is for a bad end mark or text after
  // "~>".
  for (const auto& c : cases) {
    const Decoded d = Decode(DecodeASCII85, c.Text);
    EXPECT_EQ(d.Result, c.Result) << c.Text;
    EXPECT_EQ(d.Bytes, c.Written) << c.Text;
  }
}

TEST(DStructEncodings, RoundTripsForAllLengths) {
  const TBytes data = RandomBytes(200, 7);
  // Zero bytes make the encoder write 'z' groups, which the random data seldom produces.
  const TBytes zeros(200, 0);  // exercises 'z'
  for (const TBytes* source : {&data, &zeros}) {
    // Every length from 0 to 200 covers each remainder modulo 3 and modulo 4, and so every short
    // final group of both encodings.
    for (size_t n = 0; n <= 200; ++n) {
      const auto part = std::span(*source).first(n);
      const std::string plain(part.begin(), part.end());
      for (bool lineBreaks : {false, true}) {
        const Decoded b64 = Decode(DecodeBase64, Encode(EncodeBase64, part, lineBreaks));
        ASSERT_EQ(b64.Result, 0) << n;
        ASSERT_EQ(b64.Bytes, plain) << n;
        const Decoded a85 = Decode(DecodeASCII85, Encode(EncodeASCII85, part, lineBreaks));
        ASSERT_EQ(a85.Result, 0) << n;
        ASSERT_EQ(a85.Bytes, plain) << n;
      }
    }
  }
}

TEST(DStructEncodings, LargeStreamsCrossBlockBoundaries) {
  // 300001 leaves a remainder of 1 both modulo 3 and modulo 4, so a long run of full groups still
  // ends in a short final group.
  const TBytes data = RandomBytes(300001, 8);
  const std::string plain(data.begin(), data.end());
  for (bool lineBreaks : {false, true}) {
    EXPECT_EQ(Decode(DecodeBase64, Encode(EncodeBase64, data, lineBreaks)).Bytes, plain);
    EXPECT_EQ(Decode(DecodeASCII85, Encode(EncodeASCII85, data, lineBreaks)).Bytes, plain);
  }
}

// ---------------------------------------------------------------------------------------------
// Combinations, permutations, nearest values
// ---------------------------------------------------------------------------------------------

TCombination Items(std::initializer_list<int> items) {
  // Element 0 holds the count and the items follow from element 1 on, each stored as a byte.
  TCombination c{};
  c[0] = static_cast<uint8_t>(items.size());
  int i = 1;
  for (int item : items) c[i++] = static_cast<uint8_t>(item);
  return c;
}

std::string Text(const TCombination& c) {
  std::string s;
  // Items joined by commas, e.g. "1,3", so the sequences compare as readable strings.
  for (int i = 1; i <= c[0]; ++i) s += std::to_string(c[i]) + (i < c[0] ? "," : "");
  return s;
}

TEST(DStructCombinatorics, CombinationWalk) {
  TCombination c = Items({1, 2});
  std::vector<std::string> seen = {Text(c)};
  while (NextCombination(c, 3)) seen.push_back(Text(c));
  EXPECT_EQ(seen, (std::vector<std::string>{"1,2", "1,3", "2,3"}));
  EXPECT_EQ(Text(c), "2,3");  // unchanged after the last one
}

TEST(DStructCombinatorics, CombinationCountIsBinomial) {
  const struct {
    int N, K;
    long Count;
  } cases[] = {{5, 0, 1}, {1, 1, 1}, {6, 6, 1}, {10, 3, 120}, {12, 5, 792}, {255, 2, 32385}};
  for (const auto& c : cases) {
    TCombination comb{};
    comb[0] = static_cast<uint8_t>(c.K);
    for (int i = 1; i <= c.K; ++i) comb[i] = static_cast<uint8_t>(i);
    // The count starts at 1 for the starting combination. For example {255, 2} gives 255 * 254 / 2
    // = 32385, and k = 0 gives only the empty set.
    long count = 1;
    while (NextCombination(comb, c.N)) ++count;
    EXPECT_EQ(count, c.Count) << c.N << " " << c.K;
  }
}

TEST(DStructCombinatorics, CombinationRejectsWhatTheItemsCannotHold) {
  TCombination c = Items({1, 2, 3});
  const TCombination before = c;
  // n of 0 or less, k above n, and n above 255 are all rejected without changing the items.
  EXPECT_FALSE(NextCombination(c, 0));
  EXPECT_FALSE(NextCombination(c, -4));
  EXPECT_FALSE(NextCombination(c, 2));    // k > n
  EXPECT_FALSE(NextCombination(c, 256));  // items are bytes
  EXPECT_EQ(c, before);
  TCombination full{};
  full[0] = 255;
  for (int i = 1; i <= 255; ++i) full[i] = static_cast<uint8_t>(i);
  // With k = n = 255 the starting set is the only one, so the first call already reports the end.
  EXPECT_FALSE(NextCombination(full, 255));  // the only 255-subset of 1..255
}

TEST(DStructCombinatorics, PermutationOrder) {
  TCombination p = Items({1, 2, 3});
  std::vector<std::string> seen = {Text(p)};
  while (NextPermutation(p)) seen.push_back(Text(p));
  // The sequence must follow this fixed order exactly, and the last permutation must stay in place
  // once the walk returns false.
  EXPECT_EQ(seen, (std::vector<std::string>{"1,2,3", "2,1,3", "2,3,1", "1,3,2", "3,1,2", "3,2,1"}));
  EXPECT_EQ(Text(p), "3,2,1");
}

TEST(DStructCombinatorics, PermutationsAreAllDistinct) {
  for (int m : {1, 4, 6}) {
    TCombination p{};
    p[0] = static_cast<uint8_t>(m);
    for (int i = 1; i <= m; ++i) p[i] = static_cast<uint8_t>(i);
    std::set<std::string> seen = {Text(p)};
    size_t calls = 1;
    while (NextPermutation(p)) {
      seen.insert(Text(p));
      ++calls;
    }
    // m! is taken from tgamma(m + 1), rounded to the nearest integer: 1, 24 and 720 for the three
    // values of m.
    const size_t factorial = static_cast<size_t>(std::tgamma(m + 1) + 0.5);
    EXPECT_EQ(calls, factorial) << m;
    // The set holds as many entries as there were calls, so no permutation was produced twice.
    EXPECT_EQ(seen.size(), factorial) << m;
  }
}

TEST(DStructCombinatorics, PermutationRejectsInvalidContent) {
  // Empty, a repeated item, an item above the count (9 among 3 items) and an item of 0 are all
  // rejected, and the items are left unchanged.
  for (TCombination p : {Items({}), Items({1, 1, 2}), Items({1, 2, 9}), Items({0, 1, 2})}) {
    const TCombination before = p;
    EXPECT_FALSE(NextPermutation(p)) << Text(before);
    EXPECT_EQ(p, before);
  }
  TCombination large{};  // all 255 slots in use: the step stays inside the array
  large[0] = 255;
  for (int i = 1; i <= 255; ++i) large[i] = static_cast<uint8_t>(i);
  EXPECT_TRUE(NextPermutation(large));
  EXPECT_EQ(large[1], 2);
  EXPECT_EQ(large[2], 1);
}

TEST(DStructNearest, DoubleValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double X;
    std::vector<double> Data;
    int Index;
  } cases[] = {
      {2.5, {1, 2, 3}, 1},          // first of two equally near
      {-7, {5, -6.5, -7.5, 0}, 1},  // ties again: first one
      {1, {}, -1},
      {2, {nan, 5, nan, 2.2}, 3},  // NaN never wins
      {2, {nan, nan}, -1},
      {nan, {1, 2}, -1},
      {1, {inf, -inf}, -1},  // no difference below uc_MaxDouble
      {0, {1.75e308, -1e308}, 1},
  };
  // A NaN in the data or as X never wins. Infinite distances count as no candidate, and of two
  // equally near values the first wins.
  for (const auto& c : cases) EXPECT_EQ(IndexOfNearestArrayValue(c.X, c.Data), c.Index) << c.X;
}

TEST(DStructNearest, IntegerValuesWithoutOverflow) {
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  EXPECT_EQ(IndexOfNearestArrayValue(3, std::vector<int>{10, 4, 2, 3}), 3);
  EXPECT_EQ(IndexOfNearestArrayValue(3, std::vector<int>{}), -1);
  // Distances such as hi - lo exceed the range of int, yet index 1 (the value 0, 2^31 away) must
  // win.
  EXPECT_EQ(IndexOfNearestArrayValue(lo, std::vector<int>{hi, 0}), 1);
  // hi - 1 is one away from hi; lo is almost 2^32 away, a distance that also must not wrap around.
  EXPECT_EQ(IndexOfNearestArrayValue(hi, std::vector<int>{lo, -1, hi - 1}), 2);
}

}  // namespace
}  // namespace zeb
