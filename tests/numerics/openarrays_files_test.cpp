/*
 * Exercises the array file routines: the text form written by StoreArray and read by LoadArray,
 * the binary form written by SaveBinaryArray and read by LoadBinaryArray and
 * ReadBinaryArrayHeader, and SaveArrayAsImg, which writes image files or the clipboard. Helpers
 * fill arrays of any rank with special values in storage order and compare them by shape and cell
 * bits, so each round trip is checked bit for bit over sample shapes and comments. Damage tests
 * write crafted bytes to scratch files. They check both the returned status code and that the
 * caller's outputs keep their preset values. Compile-time requires-checks pin which array types
 * each routine accepts.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "numerics/openarrays.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/stream.h"
#include "tests/support/image_readers.h"
#include "tests/support/scratch.h"
#include "tests/support/zlib_crc.h"

namespace zeb {
namespace {

using test_support::TScratchDir;
using test_support::TScratchFile;

// Integer extremes; both must be written and read back in full, and kIntMin appears literally in
// the expected text layout.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reinterprets a 64-bit pattern as a double, so a NaN with a chosen sign and payload can be given
// exactly.
double NaNWithBits(uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// Doubles that must come back bit for bit: NaNs with default and other payloads and both
// signs, infinities, -0, the extremes and values without a short decimal.
const std::vector<double> kDoubles = {0.0,
                                      -0.0,
                                      1.0 / 3.0,
                                      -2.5e-300,
                                      0.1,
                                      kInf,
                                      -kInf,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      NaNWithBits(0xFFF8000000000000),
                                      NaNWithBits(0x7FF0000000000001),
                                      NaNWithBits(0xFFF4000000ABCDEF),
                                      std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::lowest(),
                                      std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::min(),
                                      123456789.0};
// Eight integers, the 32-bit extremes among them, cycled through like kDoubles.
const std::vector<int32_t> kInts = {0, -1, 1, kIntMin, kIntMax, 42, -7, 1000000};

// Returns the i-th special value of the cell type, wrapping by the list size; with 16 doubles,
// index 17 gives kDoubles[1] (-0.0), and with 8 integers, index 9 gives -1.
template <class T>
T ValueAt(size_t i) {
  if constexpr (std::is_same_v<T, double>) {
    return kDoubles[i % kDoubles.size()];
  } else {
    return kInts[i % kInts.size()];
  }
}

// An array of the given extents filled with the special values in storage order.
template <class A>
A Filled(const std::vector<size_t>& extents, size_t level = 0, size_t* next = nullptr) {
  // The running index lives in the outermost call only; nested calls receive its address, so
  // numbering continues across sub-arrays.
  size_t counter = 0;
  if (next == nullptr) next = &counter;
  // Sizes this level from its extent; a zero extent makes no sub-arrays, so the deeper extents are
  // never used ({2, 0, 0} gives two empty sub-arrays).
  A a(extents[level]);
  for (auto& cell : a) {
    if constexpr (openarrays::ArrayRank<A> == 1) {
      // Innermost level: take the next value and advance the shared index, so for {3, 4} column 1
      // starts with value index 4.
      cell = ValueAt<openarrays::ArrayCell<A>>((*next)++);
    } else {
      cell = Filled<typename A::value_type>(extents, level + 1, next);
    }
  }
  return a;
}

// Shape and every cell's bits are the same.
template <class A>
::testing::AssertionResult SameBits(const A& a, const A& b) {
  // Shapes are compared first, so the cell lists below are only compared for arrays of equal
  // shape.
  if (openarrays::ShapeOf(a) != openarrays::ShapeOf(b)) {
    return ::testing::AssertionFailure() << "shapes differ";
  }
  std::vector<uint64_t> bitsA, bitsB;
  // Builds a visitor that appends each cell's bit pattern to the given vector; one visitor per
  // array keeps the two lists apart.
  const auto collect = [](std::vector<uint64_t>& out) {
    return [&out](auto cell) {
      if constexpr (std::is_same_v<decltype(cell), double>) {
        // Doubles are compared by their 64-bit pattern, so NaN payloads and signs count and -0
        // differs from 0, where == would treat NaN as unequal and the zeros as equal.
        out.push_back(std::bit_cast<uint64_t>(cell));
      } else {
        // Integer cells are kept as their 32-bit pattern.
        out.push_back(static_cast<uint32_t>(cell));
      }
    };
  };
  openarrays::ForEachCell(a, collect(bitsA));
  openarrays::ForEachCell(b, collect(bitsB));
  if (bitsA != bitsB) return ::testing::AssertionFailure() << "cells differ";
  return ::testing::AssertionSuccess();
}

// The empty comment, non-ASCII text, surrounding blanks, CR LF, tabs, backslashes, an escape-like
// sequence written literally, control bytes and an embedded NUL; the NUL is appended as a char
// because a literal would end there.
const std::vector<std::string> kComments = {
    "", "plain comment", "Grüße, µ ∑ 日本語", "  blanks around  ",
    std::string("lines\r\nand\ttabs \\ back\\slash \\x41 \x01\x7F end\n") + '\0' + "after NUL"};

// Shapes per rank, the empty ones included ({3, 0} is three empty columns).
const std::vector<std::vector<size_t>> kShapes1 = {{1}, {17}, {0}};
// Rank-2 samples include single cells, a single column, empty columns and no columns at all.
const std::vector<std::vector<size_t>> kShapes2 = {{1, 1}, {3, 4}, {1, 9}, {3, 0}, {0, 0}};
// Rank-3 samples include an empty level at the second and at the third index.
const std::vector<std::vector<size_t>> kShapes3 = {{2, 3, 2}, {1, 1, 5}, {2, 0, 0}, {2, 3, 0}};
// Rank-4 samples include an all-ones shape and empty inner levels.
const std::vector<std::vector<size_t>> kShapes4 = {{2, 1, 2, 3}, {1, 1, 1, 1}, {2, 2, 0, 0}};

// Calls Check(array, comment) for every sample shape of the rank of A and every comment.
template <class A, class F>
void ForEachSample(F&& Check) {
  // Rank is a compile-time constant, so the shape list is chosen per instantiation; anything
  // beyond rank 3 uses kShapes4.
  constexpr int rank = openarrays::ArrayRank<A>;
  const auto& shapes = rank == 1   ? kShapes1
                       : rank == 2 ? kShapes2
                       : rank == 3 ? kShapes3
                                   : kShapes4;
  for (const auto& extents : shapes) {
    // A fresh array is built for each comment, so no check can see what an earlier call did.
    for (const std::string& comment : kComments) Check(Filled<A>(extents), comment);
  }
}

// Each routine takes exactly the array types listed here and no others.
template <class A>
constexpr bool kStorable = requires(const A& a) {
  // The requires-expressions test only whether overload resolution succeeds, so a rejected type
  // fails the static_assert below rather than the build.
  StoreArray(std::string(), a, std::string());
};
template <class A>
constexpr bool kStorableWithHeaders = requires(const A& a) {
  StoreArray(std::string(), a, true, std::string());
};
template <class A>
constexpr bool kLoadable = requires(A& a, std::string& c) {
  LoadArray(std::string(), a, c);
};
template <class A>
constexpr bool kBinary = requires(A& a, std::string& c) {
  SaveBinaryArray(std::string(), a, c);
  LoadBinaryArray(std::string(), a, c, true);
};
// Single and Boolean arrays have no text writer or loader.
static_assert(kStorable<TIntArray> && kStorable<TDouble4DArray> && !kStorable<TSingleArray> &&
              !kStorable<TBool2DArray>);
// The overload taking a slice-header flag exists for ranks 3 and 4 but not for rank 2.
static_assert(kStorableWithHeaders<TInt3DArray> && kStorableWithHeaders<TDouble4DArray> &&
              !kStorableWithHeaders<TDouble2DArray>);
static_assert(kLoadable<TIntArray> && kLoadable<TDouble4DArray> && !kLoadable<TSingleArray> &&
              !kLoadable<TBool2DArray>);
// The binary routines accept the Int 2-D array and the Double 4-D array but neither the Int 3-D
// nor the 1-D Double array.
static_assert(kBinary<TInt2DArray> && kBinary<TDouble4DArray> && !kBinary<TInt3DArray> &&
              !kBinary<TDoubleArray>);

// ---------------------------------------------------------------------------------------------
// Text form

template <class A>
class TextRoundTrip : public ::testing::Test {};
using TextTypes = ::testing::Types<TIntArray, TInt2DArray, TInt3DArray, TInt4DArray, TDoubleArray,
                                   TDouble2DArray, TDouble3DArray, TDouble4DArray>;
// Runs the round trip for Integer and Double arrays of ranks 1 to 4.
TYPED_TEST_SUITE(TextRoundTrip, TextTypes);

TYPED_TEST(TextRoundTrip, EveryShapeValueAndCommentComesBack) {
  ForEachSample<TypeParam>([](const TypeParam& stored, const std::string& comment) {
    TScratchFile file;
    // Every routine here reports success as 0 and failure as a negative code.
    ASSERT_EQ(StoreArray(file.Path, stored, comment), 0);
    TypeParam loaded;
    // Preset to a non-empty value, so an empty stored comment proves the loader overwrites it.
    std::string loadedComment = "old";
    // The file text is streamed into the failure message to show what was written.
    ASSERT_EQ(LoadArray(file.Path, loaded, loadedComment), 0) << file.Read();
    EXPECT_TRUE(SameBits(stored, loaded)) << file.Read();
    EXPECT_EQ(loadedComment, comment);
  });
}

// Cells are indexed [column][row]; each text line is one row across all columns, so row 0 reads "1
// -3 5". Lines end in CR LF and the file closes with an "end" line.
TEST(TextForm, LayoutOfA2DArrayIsItsPicture) {
  const TInt2DArray a = {{1, 2}, {-3, 4}, {5, kIntMin}};  // 3 columns, 2 rows
  TScratchFile file;
  ASSERT_EQ(StoreArray(file.Path, a, "two rows"), 0);
  EXPECT_EQ(file.Read(),
            "ZEB-ARRAY 1\r\ncells integer\r\nextents 3 2\r\ncomment two rows\r\n"
            "1 -3 5\r\n2 4 -2147483648\r\nend\r\n");
}

// Each (k, t) slice of the 4-D array is written as a 2-D picture. Slices are ordered with k
// varying fastest, and the header names k first, so x = 1, k = 1, t = 0 gives 1010.5, the second
// value under "slice 1 0".
TEST(TextForm, FourDimensionalSlicesWithAndWithoutHeaders) {
  // A[x][y][k][t] = 1000 x + 100 y + 10 k + t; 2 columns, 1 row, 2 layers, 2 time slices.
  TDouble4DArray a(2, TDouble3DArray(1, TDouble2DArray(2, TDoubleArray(2))));
  for (int x = 0; x < 2; ++x)
    for (int k = 0; k < 2; ++k)
      for (int t = 0; t < 2; ++t) a[x][0][k][t] = 1000 * x + 10 * k + t + 0.5;
  // The "comment" line has nothing after its keyword when the comment is empty.
  const std::string head = "ZEB-ARRAY 1\r\ncells double\r\nextents 2 1 2 2\r\ncomment\r\n";
  TScratchFile labelled, plain;
  // The three-argument form writes slice headers; passing false omits them and keeps the rows and
  // their order.
  ASSERT_EQ(StoreArray(labelled.Path, a, ""), 0);
  ASSERT_EQ(StoreArray(plain.Path, a, false, ""), 0);
  EXPECT_EQ(labelled.Read(), head +
                                 "slice 0 0\r\n0.5 1000.5\r\nslice 1 0\r\n10.5 1010.5\r\n"
                                 "slice 0 1\r\n1.5 1001.5\r\nslice 1 1\r\n11.5 1011.5\r\nend\r\n");
  EXPECT_EQ(plain.Read(),
            head + "0.5 1000.5\r\n10.5 1010.5\r\n1.5 1001.5\r\n11.5 1011.5\r\nend\r\n");
}

// The same loader reads files written with and without slice headers.
TEST(TextForm, SliceHeadersAreOptionalOnReading) {
  const TInt3DArray a = Filled<TInt3DArray>({2, 3, 2});
  for (const bool headers : {true, false}) {
    TScratchFile file;
    ASSERT_EQ(StoreArray(file.Path, a, headers, "c"), 0);
    TInt3DArray loaded;
    std::string comment;
    ASSERT_EQ(LoadArray(file.Path, loaded, comment), 0);
    EXPECT_EQ(loaded, a);
  }
}

// A 2-D Integer file (2 columns, 2 rows) with one line replaced, and the expected result.
struct TTextDamage {
  const char* Text;
  int Expected;
};

// Lets gtest name each parameter by its file text and expected code.
void PrintTo(const TTextDamage& damage, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(damage.Text)) << " -> " << damage.Expected;
}

class TextLoaderRefuses : public ::testing::TestWithParam<TTextDamage> {};

// The outputs are preset, so any assignment before the failure would show.
TEST_P(TextLoaderRefuses, AndLeavesTheOutputsUnchanged) {
  TScratchFile file(GetParam().Text);
  TInt2DArray a = {{7}};
  std::string comment = "keep";
  EXPECT_EQ(LoadArray(file.Path, a, comment), GetParam().Expected);
  EXPECT_EQ(a, TInt2DArray{{7}});
  EXPECT_EQ(comment, "keep");
}

// Shared header for the damaged bodies: Integer cells, 2 columns by 2 rows, comment "c".
#define ZEB_INT_HEAD "ZEB-ARRAY 1\ncells integer\nextents 2 2\ncomment c\n"
// -3 marks a file not recognised at all: empty, with a foreign first line, or with another version
// number. -2 marks a well-formed file of the wrong cell type or rank. -4 covers every other
// damage: a missing "end", wrong row lengths, non-integers, values outside 32 bits, trailing
// lines, bad comment escapes, cells claimed behind a zero extent, extents beyond 32 bits or beyond
// the data, and an unknown cell kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLoaderRefuses,
    ::testing::Values(
        TTextDamage{"", -3}, TTextDamage{"hello\n1 2\n", -3},
        TTextDamage{"ZEB-ARRAY 2\ncells integer\nextents 2 2\ncomment c\n1 2\n3 4\nend\n", -3},
        TTextDamage{"ZEB-ARRAY 1\ncells double\nextents 2 2\ncomment c\n1 2\n3 4\nend\n", -2},
        TTextDamage{"ZEB-ARRAY 1\ncells integer\nextents 4\ncomment c\n1\n2\n3\n4\nend\n", -2},
        TTextDamage{ZEB_INT_HEAD "1 2\n3 4\n", -4},                // no end line
        TTextDamage{ZEB_INT_HEAD "1 2\n3\nend\n", -4},             // short row
        TTextDamage{ZEB_INT_HEAD "1 2\n3 4 5\nend\n", -4},         // long row
        TTextDamage{ZEB_INT_HEAD "1 2\n3 4.5\nend\n", -4},         // not an Integer
        TTextDamage{ZEB_INT_HEAD "1 2\n3 2147483648\nend\n", -4},  // out of range
        TTextDamage{ZEB_INT_HEAD "1 2\n3 4\nend\nmore\n", -4},     // trailing data
        TTextDamage{"ZEB-ARRAY 1\ncells integer\nextents 2 2\ncomment bad\\q\n1 2\n3 4\nend\n", -4},
        TTextDamage{"ZEB-ARRAY 1\ncells integer\nextents 2 2\ncomment \\x4\n1 2\n3 4\nend\n", -4},
        TTextDamage{"ZEB-ARRAY 1\ncells integer\nextents 2 0 3\ncomment\nend\n", -4},
        TTextDamage{"ZEB-ARRAY 1\ncells integer\nextents 2147483647 2147483647\ncomment\n"
                    "1 2\nend\n",
                    -4},  // far more cells than the file holds: refused before allocating
        TTextDamage{"ZEB-ARRAY 1\ncells integer\nextents 2147483648 1\ncomment\n1\nend\n", -4},
        TTextDamage{"ZEB-ARRAY 1\ncells complex\nextents 2 2\ncomment\n1 2\n3 4\nend\n", -4}));
#undef ZEB_INT_HEAD

// A double beyond the range, slice headers out of order, and two NaN spellings are damage (-4);
// the target array stays empty.
TEST(TextForm, DoublesOutOfRangeAndBadSliceHeadersAreDamage) {
  const std::string head = "ZEB-ARRAY 1\ncells double\nextents 1 1 2\ncomment\n";
  for (const std::string body : {"1e400\n2\nend\n", "slice 1\n1\nslice 0\n2\nend\n",
                                 "nan(0x0)\n2\nend\n", "nan(0x10000000000000)\n1\nend\n"}) {
    TScratchFile file(head + body);
    TDouble3DArray a;
    std::string comment;
    EXPECT_EQ(LoadArray(file.Path, a, comment), -4) << body;
    EXPECT_TRUE(a.empty());
  }
}

// Each prefix from empty up to the whole file minus its final CR LF must give -3 or -4, and the
// target must keep its value.
TEST(TextForm, EveryTruncationIsRefused) {
  const TDouble2DArray a = Filled<TDouble2DArray>({3, 4});
  TScratchFile whole;
  ASSERT_EQ(StoreArray(whole.Path, a, "cut"), 0);
  const std::string text = whole.Read();
  // Only the line end after "end" may be lost.
  for (size_t length = 0; length + 2 < text.size(); ++length) {
    TScratchFile file(text.substr(0, length));
    TDouble2DArray loaded = {{1.0}};
    std::string comment;
    EXPECT_LT(LoadArray(file.Path, loaded, comment), -2) << length;
    EXPECT_EQ(loaded, TDouble2DArray{{1.0}});
  }
}

// ---------------------------------------------------------------------------------------------
// Binary form

template <class A>
class BinaryRoundTrip : public ::testing::Test {};
using BinaryTypes = ::testing::Types<TInt2DArray, TDouble2DArray, TDouble3DArray, TDouble4DArray>;
TYPED_TEST_SUITE(BinaryRoundTrip, BinaryTypes);

// Adds ReadBinaryArrayHeader to the round trip: the extents, the comment and the cell-type code
// must match what was saved.
TYPED_TEST(BinaryRoundTrip, EveryShapeValueAndCommentComesBackWithItsHeader) {
  constexpr int rank = openarrays::ArrayRank<TypeParam>;
  constexpr int code = std::is_same_v<openarrays::ArrayCell<TypeParam>, double>
                           ? ArrayFileDoubleCells
                           : ArrayFileIntegerCells;
  ForEachSample<TypeParam>([&](const TypeParam& stored, const std::string& comment) {
    TScratchFile file;
    ASSERT_EQ(SaveBinaryArray(file.Path, stored, comment), 0);
    TypeParam loaded;
    std::string loadedComment;
    ASSERT_EQ(LoadBinaryArray(file.Path, loaded, loadedComment, false), 0);
    EXPECT_TRUE(SameBits(stored, loaded));
    EXPECT_EQ(loadedComment, comment);

    // Preset to 9 so the dimensions beyond the rank must be overwritten with -1; {3, 4} reads back
    // as 3, 4, -1, -1.
    int dims[4] = {9, 9, 9, 9}, element = 0;
    std::string headerComment;
    ASSERT_EQ(ReadBinaryArrayHeader(file.Path, dims[0], dims[1], dims[2], dims[3], headerComment,
                                    element),
              0);
    const auto shape = *openarrays::ShapeOf(stored);
    for (int d = 0; d < 4; ++d) {
      // The header holds four dimension fields, and the ranks below 4 leave the rest at -1.
      EXPECT_EQ(dims[d], d < rank ? static_cast<int>(shape[d]) : -1);
    }
    EXPECT_EQ(headerComment, comment);
    EXPECT_EQ(element, code);
  });
}

// The binary file is a 36-byte header, then the comment with no terminator, then the cells at 4
// bytes each for Integers: 36 + 2 + 24 = 62 bytes here.
TEST(BinaryForm, HeaderLayoutAndChecksum) {
  TScratchFile file;
  ASSERT_EQ(SaveBinaryArray(file.Path, TInt2DArray{{1, 2, 3}, {4, 5, 6}}, "ab"), 0);
  const std::string bytes = file.Read();
  ASSERT_EQ(bytes.size(), 36u + 2u + 6u * 4u);
  // The first 12 bytes are fixed for this array type and rank.
  EXPECT_EQ(bytes.substr(0, 12), std::string("ZEBARRB\x1A\x01\x00\x01\x02", 12));
  // Bytes 12 to 31 hold the dimension fields.
  EXPECT_EQ(bytes.substr(12, 20),
            std::string("\x02\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\x02\0\0\0", 20));
  EXPECT_EQ(bytes.substr(36, 6), std::string("ab\x01\0\0\0", 6));
  // The checksum is the CRC-32 of everything but its own field.
  const uint32_t crc = test_support::ZlibCrc32(bytes.substr(0, 32) + bytes.substr(36));
  // The checksum field at bytes 32 to 35 is little-endian.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(bytes[32 + i]), static_cast<uint8_t>(crc >> (8 * i)));
  }
}

// Integer cells load into a Double array only with the convert flag, which the loader needs for
// the other element type; without it the result is -2.
TEST(BinaryForm, ConvertCellsAcceptsTheOtherElementTypeOnlyWhenExact) {
  const TInt2DArray ints = {{kIntMin, 0}, {kIntMax, -5}};
  TScratchFile intFile;
  ASSERT_EQ(SaveBinaryArray(intFile.Path, ints, "i"), 0);
  TDouble2DArray doubles;
  std::string comment;
  EXPECT_EQ(LoadBinaryArray(intFile.Path, doubles, comment, false), -2);
  ASSERT_EQ(LoadBinaryArray(intFile.Path, doubles, comment, true), 0);
  EXPECT_EQ(doubles, (TDouble2DArray{{-2147483648.0, 0.0}, {2147483647.0, -5.0}}));

  struct TCase {
    double Value;
    bool Exact;
  };
  // Double cells load into Integers only if every cell is integral and within 32 bits: -0.0 and
  // both extremes pass, while 2^31, a fraction, infinity and NaN give -2 and leave the target
  // unchanged.
  for (const TCase c : {TCase{-0.0, true}, TCase{-2147483648.0, true}, TCase{2147483647.0, true},
                        TCase{2147483648.0, false}, TCase{0.5, false}, TCase{kInf, false},
                        TCase{std::nan(""), false}}) {
    TScratchFile file;
    ASSERT_EQ(SaveBinaryArray(file.Path, TDouble2DArray{{1.0, c.Value}}, "d"), 0);
    TInt2DArray loaded = {{3}};
    comment = "keep";
    EXPECT_EQ(LoadBinaryArray(file.Path, loaded, comment, true), c.Exact ? 0 : -2) << c.Value;
    const TInt2DArray expected =
        c.Exact ? TInt2DArray{{1, static_cast<int32_t>(c.Value)}} : TInt2DArray{{3}};
    EXPECT_EQ(loaded, expected);
  }
}

// A rank mismatch is -2 even with the convert flag; a missing file is -1; a file of the other form
// is -3 for every reader.
TEST(BinaryForm, RankMismatchMissingFileAndForeignFiles) {
  TScratchFile file;
  ASSERT_EQ(SaveBinaryArray(file.Path, Filled<TDouble3DArray>({2, 2, 2}), "3d"), 0);
  TDouble2DArray a2;
  TDouble4DArray a4;
  std::string comment;
  EXPECT_EQ(LoadBinaryArray(file.Path, a2, comment, true), -2);
  EXPECT_EQ(LoadBinaryArray(file.Path, a4, comment, true), -2);
  EXPECT_EQ(LoadBinaryArray("/nonexistent/array.bin", a2, comment, false), -1);
  int d1, d2, d3, d4, code;
  EXPECT_EQ(ReadBinaryArrayHeader("/nonexistent/array.bin", d1, d2, d3, d4, comment, code), -1);
  // A text-form file is not a binary-form file, nor the other way round.
  TScratchFile text;
  ASSERT_EQ(StoreArray(text.Path, Filled<TDouble2DArray>({2, 2}), "t"), 0);
  EXPECT_EQ(LoadBinaryArray(text.Path, a2, comment, false), -3);
  EXPECT_EQ(ReadBinaryArrayHeader(text.Path, d1, d2, d3, d4, comment, code), -3);
  EXPECT_EQ(LoadArray(file.Path, a2, comment), -3);
}

// Every truncation and every changed byte of a binary file is detected, and nothing is
// assigned: a changed signature or version gives -3, everything else -4.
TEST(BinaryForm, EveryTruncationAndEveryChangedByteIsRefused) {
  TScratchFile whole;
  ASSERT_EQ(SaveBinaryArray(whole.Path, Filled<TDouble2DArray>({3, 2}), "crc"), 0);
  const std::string bytes = whole.Read();
  // Checks that neither reader changes its outputs when it refuses; the header reader is checked
  // only when it fails, because damage past the header can leave the header readable.
  const auto expectRefused = [](const std::string& content, int expected, size_t at) {
    TScratchFile file(content);
    TDouble2DArray a = {{1.0}};
    std::string comment = "keep";
    int d[4] = {5, 5, 5, 5}, code = 5;
    EXPECT_EQ(LoadBinaryArray(file.Path, a, comment, true), expected) << at;
    EXPECT_EQ(a, TDouble2DArray{{1.0}});
    EXPECT_EQ(comment, "keep");
    const int header = ReadBinaryArrayHeader(file.Path, d[0], d[1], d[2], d[3], comment, code);
    if (header != 0) {
      EXPECT_TRUE(d[0] == 5 && code == 5 && comment == "keep") << at;
    }
  };
  for (size_t length = 1; length < bytes.size(); ++length) {
    expectRefused(bytes.substr(0, length), -4, length);
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    // XOR with 0x10 flips one bit, so every byte position is tested by a single-bit change.
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    expectRefused(changed, at < 10 ? -3 : -4, at);
  }
}

// Bytes 12 to 19 hold the first two extents in little-endian order; huge values must give -4 from
// both readers rather than an attempt to allocate them.
TEST(BinaryForm, ClaimedExtentsBeyondTheFileAreRefusedBeforeAllocating) {
  TScratchFile good;
  ASSERT_EQ(SaveBinaryArray(good.Path, TDouble2DArray{{1.0}}, ""), 0);
  std::string bytes = good.Read();
  for (const uint32_t extent : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 4; ++i) {
      bytes[12 + i] = static_cast<char>(extent >> (8 * i));
      bytes[16 + i] = static_cast<char>(extent >> (8 * i));
    }
    TScratchFile file(bytes);
    TDouble2DArray a;
    std::string comment;
    int d1, d2, d3, d4, code;
    EXPECT_EQ(LoadBinaryArray(file.Path, a, comment, false), -4);
    EXPECT_EQ(ReadBinaryArrayHeader(file.Path, d1, d2, d3, d4, comment, code), -4);
  }
}

// ---------------------------------------------------------------------------------------------
// Writers

TEST(ArrayFileWriters, RefuseRaggedArraysAndReportUnwritableFiles) {
  // Both arrays are ragged: columns of lengths 2 and 1, and inner vectors of lengths 1 and 2.
  const TDouble2DArray ragged = {{1, 2}, {3}};
  const TInt4DArray ragged4 = {{{{1}}}, {{{1, 2}}}};
  const TScratchDir dir;
  const std::string path = dir.PathOf("ragged");
  EXPECT_EQ(StoreArray(path, ragged, "r"), -2);
  EXPECT_EQ(StoreArray(path, ragged4, true, "r"), -2);
  EXPECT_EQ(SaveBinaryArray(path, ragged, "r"), -2);
  // No writer creates the file when it refuses a ragged array.
  EXPECT_FALSE(std::filesystem::exists(path));
  // An empty array whose sub-arrays could not be read back within the loaders' limit.
  EXPECT_EQ(SaveBinaryArray(path, TDouble2DArray((1u << 20) + 1), ""), -2);
  // 2^20 empty columns are still accepted by the text writer; one more is refused by the binary
  // writer.
  EXPECT_EQ(StoreArray(path, TDouble2DArray(1u << 20), ""), 0);

  // A path in a directory that does not exist gives -1 from both writers and from the loader.
  EXPECT_EQ(StoreArray("/nonexistent/a.txt", TIntArray{1}, ""), -1);
  EXPECT_EQ(SaveBinaryArray("/nonexistent/a.bin", TInt2DArray{{1}}, ""), -1);
  TIntArray a;
  std::string comment;
  EXPECT_EQ(LoadArray("/nonexistent/a.txt", a, comment), -1);
}

// ---------------------------------------------------------------------------------------------
// Pictures

// 3 columns x 2 rows with a system colour and a value with a stray high byte.
const TInt2DArray kPicture = {{0x0000FF, 0x00FF00},
                              {static_cast<int32_t>(SystemColorBase + sciButtonFace), 0x123456},
                              {0x7F00FF00, 0xFFFFFF}};

// Each cell becomes an m by m block, so pixel (px, py) shows cell [px / m][py / m]; files are
// compared with ColorToRGB of the cell.
void ExpectPictureOf(const test_support::TDecodedImage& image, int m) {
  ASSERT_EQ(image.Width, 3 * m);
  ASSERT_EQ(image.Height, 2 * m);
  for (int py = 0; py < image.Height; ++py) {
    for (int px = 0; px < image.Width; ++px) {
      ASSERT_EQ(image.At(px, py), ColorToRGB(static_cast<uint32_t>(kPicture[px / m][py / m])))
          << px << "," << py;
    }
  }
}

// Magnifications 1, 3 and 10; the upper-case ".PNG" suffix shows the extension is matched
// case-insensitively.
TEST(SaveArrayAsImg, WritesBmpAndPngPixelExact) {
  const TScratchDir dir;
  for (const int m : {1, 3, 10}) {
    const std::string bmpName = dir.PathOf(std::to_string(m) + ".bmp");
    const std::string pngName = dir.PathOf(std::to_string(m) + ".PNG");
    ASSERT_EQ(SaveArrayAsImg(bmpName, kPicture, m), 0);
    ASSERT_EQ(SaveArrayAsImg(pngName, kPicture, m), 0);
    const auto fromBmp = test_support::ReadBmp(bmpName);
    const auto fromPng = test_support::ReadPng(pngName);
    ASSERT_TRUE(fromBmp && fromPng);
    ExpectPictureOf(*fromBmp, m);
    ExpectPictureOf(*fromPng, m);
  }
}

// Only the size of the JPEG is checked, since its compression is lossy: 3 columns and 2 rows at
// magnification 4 give 12 by 8.
TEST(SaveArrayAsImg, WritesJpegAndPutsTheEmptyNameOnTheClipboard) {
  const TScratchDir dir;
  const std::string name = dir.PathOf("picture.jpg");
  ASSERT_EQ(SaveArrayAsImg(name, kPicture, 4), 0);
  const auto image = test_support::ReadJpeg(name);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width, 12);
  EXPECT_EQ(image->Height, 8);

  // Text is put on the clipboard first, so the bitmap read below must come from the save.
  Clipboard().SetAsText("before");
  ASSERT_EQ(SaveArrayAsImg("", kPicture, 2), 0);
  const auto bitmap = Clipboard().Bitmap();
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->Width(), 6);
  ASSERT_EQ(bitmap->Height(), 4);
  for (int py = 0; py < 4; ++py) {
    for (int px = 0; px < 6; ++px) {
      // The clipboard pixels are compared with the raw cell values, not with ColorToRGB as for
      // files.
      EXPECT_EQ(bitmap->Pixel(px, py), static_cast<uint32_t>(kPicture[px / 2][py / 2]));
    }
  }
}

TEST(SaveArrayAsImg, StatusCodesAndNothingWrittenOnError) {
  struct TCase {
    const char* Suffix;  // appended to a fresh file name; nullptr: the clipboard
    const TInt2DArray* Array;
    int Magnification;
    int Expected;
  };
  const TInt2DArray ragged = {{1, 2}, {3}}, empty, noRows = {{}, {}};
  // Magnification 0 or 11, even for the clipboard, gives -2; an unknown, missing or "jpeg"
  // extension gives -1; ".txt" with magnification 0 gives -2, so the magnification is checked
  // before the extension. A ragged array is -2, and an empty array or one with no rows is -3.
  const TCase cases[] = {
      {".png", &kPicture, 0, -2}, {".png", &kPicture, 11, -2}, {nullptr, &kPicture, -1, -2},
      {".txt", &kPicture, 2, -1}, {"", &kPicture, 2, -1},      {".jpeg", &kPicture, 2, -1},
      {".txt", &kPicture, 0, -2}, {".bmp", &ragged, 1, -2},    {".bmp", &empty, 1, -3},
      {".png", &noRows, 1, -3},   {nullptr, &empty, 1, -3},
  };
  const TScratchDir dir;
  for (const TCase& c : cases) {
    // File names come from the case index, so no case can find a file left by another.
    const std::string name = c.Suffix ? dir.PathOf(std::to_string(&c - cases) + c.Suffix) : "";
    Clipboard().SetAsText("unchanged");
    EXPECT_EQ(SaveArrayAsImg(name, *c.Array, c.Magnification), c.Expected) << name;
    if (!name.empty()) {
      EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
    EXPECT_EQ(Clipboard().AsText(), "unchanged");
  }
  // A file that cannot be created raises EFCreateError instead of returning a code.
  EXPECT_THROW(SaveArrayAsImg("/nonexistent/picture.png", kPicture, 1), EFCreateError);
}

}  // namespace
}  // namespace zeb
