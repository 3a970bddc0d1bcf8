// Array files (text and binary form) and pictures of Integer arrays. The file layouts are
// described in numerics/openarrays.h. Loaders treat every file as untrusted input: counts are
// checked against the file's size before anything is allocated, and the outputs are assigned
// only after the whole file has been read and checked.
#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "core/byteorder.h"
#include "core/dstruct.h"
#include "core/stringl.h"
#include "numerics/openarrays.h"
#include "platform/ascii.h"
#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/stream.h"

namespace zeb {

namespace {

using openarrays::ArrayCell;
using openarrays::ArrayRank;

// Status codes shared by the writers and loaders below; kOK is zero and each failure code is
// negative.
constexpr int kOK = 0;
constexpr int kCannotOpen = -1;
constexpr int kMismatch = -2;  // writers: ragged array; loaders: other element type or rank
// kNotThisForm means the file does not begin as this form does, so the caller can try the other
// form. kDamaged means the file began as this form but a later part failed to check out.
constexpr int kNotThisForm = -3;
constexpr int kDamaged = -4;

// Largest extent of one dimension and, in the binary form, the largest comment size. Both are
// stored in 32-bit fields, and ReadBinaryArrayHeader hands extents out as int.
constexpr uint64_t kMaxExtent = INT32_MAX;
// Limit on the empty sub-arrays an empty array may claim, 2^20 (1,048,576). IsStorable applies it.
constexpr uint64_t kMaxEmptySubArrays = uint64_t{1} << 20;

// ---------------------------------------------------------------------------------------------
// Layout of a stored array, shared by both forms

struct TLayout {
  // ArrayFileDoubleCells or ArrayFileIntegerCells once a loader has checked it.
  int ElementCode = 0;
  // 1 to 4 for a checked layout. ReadTextHeader starts at 0 and counts up as it parses each
  // extent.
  int Rank = 0;
  std::array<uint64_t, 4> Extents{};  // 0 beyond the rank
};

// Double cells map to the double code, and every other cell type maps to the integer code.
template <class A>
constexpr int ElementCodeOf() {
  return std::is_same_v<ArrayCell<A>, double> ? ArrayFileDoubleCells : ArrayFileIntegerCells;
}

// Bytes per cell in the binary form: 8 for doubles, 4 for integers.
constexpr uint64_t CellSize(int ElementCode) {
  return ElementCode == ArrayFileDoubleCells ? 8 : 4;
}

// Only the first Rank extents, so the zeros beyond the rank are not mistaken for an empty
// dimension.
std::span<const uint64_t> ExtentsOf(const TLayout& Layout) {
  return std::span(Layout.Extents).first(static_cast<size_t>(Layout.Rank));
}

// The number of cells, or std::nullopt when it exceeds Limit (no overflow on the way).
std::optional<uint64_t> CellCount(const TLayout& Layout, uint64_t Limit) {
  const auto extents = ExtentsOf(Layout);
  // Any zero extent means no cells. Returning here also keeps the loop below from dividing Limit
  // by zero.
  if (std::ranges::find(extents, 0) != extents.end()) return 0;
  uint64_t cells = 1;
  for (const uint64_t extent : extents) {
    // Tests cells * extent > Limit without forming the product. With Limit 10 and extents 3, 4,
    // cells becomes 3, then 3 > 10 / 4 = 2 gives std::nullopt.
    if (cells > Limit / extent) return std::nullopt;
    cells *= extent;
  }
  return cells;
}

// Whether nested arrays can hold the extents exactly: each at most 2^31 - 1 and only zeros
// after the first zero (an empty level has no sub-array to carry a further extent). An empty
// array costs memory without cells, so the product of its non-zero extents (its empty
// sub-arrays) is limited to kMaxEmptySubArrays: a few bytes of file cannot claim gigabytes.
bool IsStorable(const TLayout& Layout) {
  const auto extents = ExtentsOf(Layout);
  if (std::ranges::any_of(extents, [](uint64_t e) { return e > kMaxExtent; })) return false;
  const auto firstZero = std::ranges::find(extents, 0);
  // Extents 5, 0, 0 pass. Extents 5, 0, 7 fail, because nothing on the empty second level could
  // carry the 7.
  if (!std::all_of(firstZero, extents.end(), [](uint64_t e) { return e == 0; })) return false;
  uint64_t emptySubArrays = 1;
  // Runs only when some extent is zero, and multiplies the extents before it. For 1000, 2000, 0
  // the second step finds 2000 > 1048576 / 1000 = 1048 and rejects the layout.
  for (auto it = extents.begin(); firstZero != extents.end() && it != firstZero; ++it) {
    if (*it > kMaxEmptySubArrays / emptySubArrays) return false;
    emptySubArrays *= *it;
  }
  return true;
}

// The layout of Arr, or std::nullopt when it is ragged or cannot be stored.
template <class A>
std::optional<TLayout> LayoutOf(const A& Arr) {
  // std::nullopt here means the nesting is ragged.
  const auto shape = openarrays::ShapeOf(Arr);
  if (!shape) return std::nullopt;
  TLayout layout{ElementCodeOf<A>(), ArrayRank<A>, {}};
  // Copies the rank's extents. The rest stay zero, as IsStorable and the binary header require.
  std::copy(shape->begin(), shape->end(), layout.Extents.begin());
  if (!IsStorable(layout)) return std::nullopt;
  return layout;
}

// A nested array of the layout's extents, all cells zero.
template <class A>
A MakeArray(const TLayout& Layout, int Level = 0) {
  // Level indexes the layout's extents, while the recursion follows A's own rank; loaders call
  // this only after checking that the two ranks agree. A zero extent yields an empty level, so the
  // recursion stops there.
  A a(static_cast<size_t>(Layout.Extents[Level]));
  if constexpr (ArrayRank<A> >= 2) {
    for (auto& sub : a) sub = MakeArray<typename A::value_type>(Layout, Level + 1);
  }
  return a;
}

// Cells per row, rows per slice and slices of the text form. A 1-D array is one column.
struct TGrid {
  // Columns is the first extent (index x) and Rows the second (index y). Slices3 and Slices4 are
  // the third and fourth extents, each 1 when the rank lacks it.
  uint64_t Columns, Rows, Slices3, Slices4;
};

TGrid GridOf(const TLayout& Layout) {
  const auto& e = Layout.Extents;
  // A 1-D array of 5 cells becomes 5 rows of one cell each.
  if (Layout.Rank == 1) return {1, e[0], 1, 1};
  // Extents 3, 2, 4 give 3 columns, 2 rows, 4 slices of the third dimension and 1 of the fourth.
  return {e[0], e[1], Layout.Rank >= 3 ? e[2] : 1, Layout.Rank == 4 ? e[3] : 1};
}

// Cell (x, y) of slice (k, t) in the text form's view of the array.
template <class A>
decltype(auto) GridCell(A& Arr, size_t x, size_t y, size_t k, size_t t) {
  // remove_const lets the writer pass a const array and the loader a mutable one through the same
  // function.
  constexpr int rank = ArrayRank<std::remove_const_t<A>>;
  if constexpr (rank == 1) {
    // The parentheses make decltype(auto) deduce a reference, so the loader can parse straight
    // into the cell.
    return (Arr[y]);
  } else if constexpr (rank == 2) {
    return (Arr[x][y]);
  } else if constexpr (rank == 3) {
    return (Arr[x][y][k]);
  } else {
    return (Arr[x][y][k][t]);
  }
}

// Calls StartSlice(k, t) before each slice and VisitCell(x, y, k, t) for every cell, in the
// text form's order, until VisitCell returns false; returns whether every cell was visited.
template <class StartSliceFn, class VisitCellFn>
bool ForEachGridCell(const TGrid& Grid, StartSliceFn&& StartSlice, VisitCellFn&& VisitCell) {
  // The fourth index varies slowest and x fastest, so one text row lists Arr[0][y], Arr[1][y], ...
  // of one slice.
  for (size_t t = 0; t < Grid.Slices4; ++t) {
    for (size_t k = 0; k < Grid.Slices3; ++k) {
      StartSlice(k, t);
      for (size_t y = 0; y < Grid.Rows; ++y) {
        for (size_t x = 0; x < Grid.Columns; ++x) {
          // The loader returns false from VisitCell to stop at the first bad cell; the writer
          // always returns true.
          if (!VisitCell(x, y, k, t)) return false;
        }
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Whole files

// Writes Bytes as the whole file; kCannotOpen when it cannot be created or written.
int WriteWholeFile(const std::string& FileName, std::string_view Bytes) {
  // Only EStreamError becomes kCannotOpen; any other exception passes on to the caller.
  try {
    TFileStream file(FileName, fmCreate);
    file.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  } catch (const EStreamError&) {
    return kCannotOpen;
  }
  return kOK;
}

// Reads Count bytes from Offset; std::nullopt when the file ends early or a read fails.
std::optional<std::string> ReadBytes(TFileStream& File, int64_t Offset, uint64_t Count) {
  try {
    // The buffer of Count bytes is allocated before reading, so callers bound Count by the file's
    // size.
    std::string bytes(static_cast<size_t>(Count), '\0');
    File.SetPosition(Offset);
    File.ReadBuffer(bytes.data(), static_cast<int64_t>(Count));
    return bytes;
  } catch (const EStreamError&) {
    return std::nullopt;
  }
}

// The open file, or std::nullopt when it cannot be opened.
std::optional<TFileStream> OpenForReading(const std::string& FileName) {
  try {
    // std::in_place builds the stream inside the optional, so it is never copied or moved into it.
    return std::optional<TFileStream>(std::in_place, FileName, fmOpenRead);
  } catch (const EStreamError&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------------
// Numbers and comments of the text form

void AppendInteger(std::string& Out, int64_t Value) {
  // 24 chars hold any int64_t in decimal: at most 19 digits and a sign.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, Value).ptr;
  Out.append(buffer, end);
}

// Fields of an IEEE 754 double: sign bit, 52-bit significand and 11-bit exponent.
// kDefaultNaNSignificand is the NaN that is written as plain "nan".
constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kSignificandBits = (uint64_t{1} << 52) - 1;
constexpr uint64_t kDefaultNaNSignificand = uint64_t{1} << 51;
constexpr uint64_t kExponentBits = uint64_t{0x7FF} << 52;

void AppendNumber(std::string& Out, int32_t Value) {
  AppendInteger(Out, Value);
}

void AppendNumber(std::string& Out, double Value) {
  // Non-NaN values go through ShortestNumberText. NaNs are spelled out below so that ParseNaN gets
  // back their sign and significand unchanged.
  if (!std::isnan(Value)) {
    Out += ShortestNumberText(Value, LowerNonFiniteWords);
    return;
  }
  const auto bits = std::bit_cast<uint64_t>(Value);
  if (bits & kSignBit) Out += '-';
  Out += "nan";
  const uint64_t significand = bits & kSignificandBits;
  // A NaN with significand 0x8000000000001 is written "nan(0x8000000000001)"; the default
  // significand writes only "nan".
  if (significand != kDefaultNaNSignificand) {
    // 16 chars hold the at most 13 hex digits of a 52-bit significand.
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, significand, 16).ptr;
    Out += "(0x";
    Out.append(buffer, end);
    Out += ')';
  }
}

template <class T>
bool ParseInteger(std::string_view Token, T& Value, int Base = 10) {
  // Value is left as it was when the token does not parse.
  const std::optional<T> parsed = ParseIntegerToken<T>(Token, Base);
  Value = parsed.value_or(Value);
  return parsed.has_value();
}

bool ParseNumber(std::string_view Token, int32_t& Value) {
  return ParseInteger(Token, Value);
}

// "nan", "-nan", "nan(0x...)" with the significand bits of the NaN.
bool ParseNaN(std::string_view Token, double& Value) {
  // Starts as the default NaN; the sign and any significand given are then applied to it.
  uint64_t bits = kExponentBits | kDefaultNaNSignificand;
  if (Token.starts_with('-')) {
    bits |= kSignBit;
    Token.remove_prefix(1);
  }
  if (!Token.starts_with("nan")) return false;
  Token.remove_prefix(3);
  if (!Token.empty()) {
    // The rest of the token must be exactly one "(0x...)" group. For "nan(0x1)" the digits passed
    // on are "1".
    if (!Token.starts_with("(0x") || !Token.ends_with(')')) return false;
    uint64_t significand = 0;
    // Zero is refused because a zero significand with all exponent bits set is an infinity. More
    // than 52 bits would reach into the exponent.
    if (!ParseInteger(Token.substr(3, Token.size() - 4), significand, 16) || significand == 0 ||
        significand > kSignificandBits) {
      return false;
    }
    // The given significand replaces the default one rather than being combined with it; only the
    // sign is kept.
    bits = (bits & kSignBit) | kExponentBits | significand;
  }
  Value = std::bit_cast<double>(bits);
  return true;
}

bool ParseNumber(std::string_view Token, double& Value) {
  // Any token holding "nan" is parsed only by ParseNaN, so from_chars never sees a NaN spelling.
  // from_chars must consume the whole token.
  if (Token.find("nan") != std::string_view::npos) return ParseNaN(Token, Value);
  const char* end = Token.data() + Token.size();
  const auto result = std::from_chars(Token.data(), end, Value);
  return result.ec == std::errc() && result.ptr == end;
}

// Keeps the comment on its one header line. "a\tb" becomes "a\\tb", byte 0x01 becomes "\x01", and
// bytes from 0x80 up pass unchanged. UnescapeComment reverses each of these forms.
std::string EscapeComment(std::string_view Comment) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Comment.size());
  for (const char c : Comment) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeComment(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\\') {
      out += Text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape and makes the comment invalid.
    if (++i == Text.size()) return std::nullopt;
    switch (Text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        // Needs two more characters after 'x', so "\x4" at the end fails. A negative HexDigitValue
        // counts as no digit, and the low digit is read only when the high one is valid.
        const int high = i + 2 < Text.size() ? HexDigitValue(Text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(Text[i + 2]) : -1;
        if (low < 0) return std::nullopt;
        // Two hex digits give 0 to 255, one byte.
        out += static_cast<char>(high * 16 + low);
        // Together with the loop's ++i, this steps past both digits.
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Text form

constexpr std::string_view kTextSignature = "ZEB-ARRAY";
// Second token of the first line. A loader that sees any other token there returns kNotThisForm.
constexpr std::string_view kTextVersion = "1";
// Written after every line; TLineReader also accepts a bare LF.
constexpr std::string_view kLineEnd = "\r\n";

// ReadTextHeader compares against these same words, so the writer and the reader stay in step.
std::string_view CellsName(int ElementCode) {
  return ElementCode == ArrayFileDoubleCells ? "double" : "integer";
}

// Writes "slice k" for rank 3 and "slice k t" for rank 4, the two forms IsSliceHeader accepts.
void AppendSliceHeader(std::string& Out, int Rank, size_t k, size_t t) {
  Out += "slice ";
  AppendInteger(Out, static_cast<int64_t>(k));
  if (Rank == 4) {
    Out += ' ';
    AppendInteger(Out, static_cast<int64_t>(t));
  }
  Out += kLineEnd;
}

template <class A>
std::string TextOf(const A& Arr, const TLayout& Layout, bool SliceHeaders,
                   const std::string& Comment) {
  std::string out;
  // A 2 x 3 double array with no comment is written as "ZEB-ARRAY 1", "cells double", "extents 2
  // 3", "comment", three rows of two numbers, and "end".
  out.append(kTextSignature).append(" ").append(kTextVersion).append(kLineEnd);
  out.append("cells ").append(CellsName(Layout.ElementCode)).append(kLineEnd);
  out += "extents";
  for (int d = 0; d < Layout.Rank; ++d) {
    out += ' ';
    AppendInteger(out, static_cast<int64_t>(Layout.Extents[d]));
  }
  out.append(kLineEnd).append("comment");
  // An empty comment leaves the bare word "comment", which ReadTextHeader reads back as an empty
  // string.
  if (!Comment.empty()) out.append(" ").append(EscapeComment(Comment));
  out += kLineEnd;
  const TGrid grid = GridOf(Layout);
  ForEachGridCell(
      grid,
      [&](size_t k, size_t t) {
        // Ranks 1 and 2 have a single slice and never get a header.
        if (SliceHeaders && Layout.Rank >= 3) AppendSliceHeader(out, Layout.Rank, k, t);
      },
      [&](size_t x, size_t y, size_t k, size_t t) {
        AppendNumber(out, GridCell(Arr, x, y, k, t));
        // The last cell of a row ends the line; each other cell is followed by one space.
        out += x + 1 == grid.Columns ? kLineEnd : " ";
        return true;
      });
  out.append("end").append(kLineEnd);
  return out;
}

template <class A>
int StoreText(const std::string& FileName, const A& Arr, bool SliceHeaders,
              const std::string& Comment) {
  // A ragged or unstorable array fails before the file is created, so no file is written.
  const auto layout = LayoutOf(Arr);
  if (!layout) return kMismatch;
  return WriteWholeFile(FileName, TextOf(Arr, *layout, SliceHeaders, Comment));
}

// Lines of a text, without their line ends (CR LF or LF).
class TLineReader {
 public:
  explicit TLineReader(std::string_view Text) : FRest(Text) {}

  bool AtEnd() const { return FRest.empty(); }

  // The last line may lack a line end. Only one CR right before the LF is dropped.
  std::string_view Next() {
    const size_t lf = FRest.find('\n');
    std::string_view line = FRest.substr(0, lf);
    FRest.remove_prefix(lf == std::string_view::npos ? FRest.size() : lf + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

  // The next line that holds more than blanks; empty at the end of the text.
  std::string_view NextNonBlank() {
    // An empty view comes back only at the end of the text, since blank lines are skipped rather
    // than returned.
    while (!AtEnd()) {
      const std::string_view line = Next();
      if (line.find_first_not_of(" \t") != std::string_view::npos) return line;
    }
    return {};
  }

 private:
  std::string_view FRest;
};

// Blank-separated tokens of a line.
class TTokens {
 public:
  explicit TTokens(std::string_view Line) : FRest(Line) {}

  // The next token, or an empty view when none is left.
  std::string_view Next() {
    // Spaces and tabs both separate tokens, and they may repeat.
    const size_t start = FRest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
      FRest = {};
      return {};
    }
    FRest.remove_prefix(start);
    // min turns npos into the line's size when the token runs to the end of the line.
    const size_t end = std::min(FRest.find_first_of(" \t"), FRest.size());
    const std::string_view token = FRest.substr(0, end);
    FRest.remove_prefix(end);
    return token;
  }

  // Trailing blanks do not count as a token.
  bool AtEnd() const { return FRest.find_first_not_of(" \t") == std::string_view::npos; }

 private:
  std::string_view FRest;
};

// The header lines of the text form; Status is kOK or the loader's error.
struct TTextHeader {
  int Status = kOK;
  TLayout Layout;
  std::string Comment;
};

TTextHeader ReadTextHeader(TLineReader& Lines) {
  // The first line must be exactly two tokens. Anything else means another form, not damage.
  TTokens signature(Lines.Next());
  if (signature.Next() != kTextSignature || signature.Next() != kTextVersion ||
      !signature.AtEnd()) {
    return {kNotThisForm, {}, {}};
  }
  // From here on the file claims to be this form, so every failure is kDamaged.
  TTextHeader header{kDamaged, {}, {}};
  TTokens cells(Lines.Next());
  if (cells.Next() != "cells") return header;
  const std::string_view cellsName = cells.Next();
  if (cellsName == CellsName(ArrayFileDoubleCells)) {
    header.Layout.ElementCode = ArrayFileDoubleCells;
  } else if (cellsName == CellsName(ArrayFileIntegerCells)) {
    header.Layout.ElementCode = ArrayFileIntegerCells;
  } else {
    return header;
  }
  if (!cells.AtEnd()) return header;

  TTokens extents(Lines.Next());
  if (extents.Next() != "extents") return header;
  while (!extents.AtEnd()) {
    // A fifth extent is refused before it could be stored beyond the array.
    if (header.Layout.Rank == 4) return header;
    // Each extent must parse as an unsigned integer; IsStorable below bounds its size.
    if (!ParseInteger(extents.Next(), header.Layout.Extents[header.Layout.Rank])) return header;
    ++header.Layout.Rank;
  }
  // Rank 0 means the extents line listed none.
  if (header.Layout.Rank == 0 || !IsStorable(header.Layout)) return header;

  // The comment line must be present even when the comment is empty.
  const std::string_view comment = Lines.Next();
  std::optional<std::string> text;
  if (comment == "comment") {
    text = std::string();
  } else if (comment.starts_with("comment ")) {
    // Skips "comment " and unescapes the rest. A bad escape leaves text empty and the header
    // damaged.
    text = UnescapeComment(comment.substr(8));
  }
  if (!text) return header;
  header.Comment = std::move(*text);
  header.Status = kOK;
  return header;
}

// Whether Line is the header of slice (k, t) of an array of the rank.
bool IsSliceHeader(std::string_view Line, int Rank, size_t k, size_t t) {
  TTokens tokens(Line);
  uint64_t index = 0;
  // The slice number must equal the expected k, so slices must appear in order.
  if (tokens.Next() != "slice" || !ParseInteger(tokens.Next(), index) || index != k) return false;
  // Rank-4 headers carry the fourth index t as a second number.
  if (Rank == 4 && (!ParseInteger(tokens.Next(), index) || index != t)) return false;
  return tokens.AtEnd();
}

// Reads the cells of a text-form file into Arr; false when the text is damaged.
template <class A>
bool ReadTextCells(TLineReader& Lines, const TLayout& Layout, A& Arr) {
  const TGrid grid = GridOf(Layout);
  TTokens row({});
  const bool complete = ForEachGridCell(
      grid,
      [&](size_t k, size_t t) {
        // A slice header is optional: when the next line is not the header, it is the slice's
        // first row.
        if (Layout.Rank >= 3) {
          // TLineReader holds only a view, so copying it saves the position and assigning it back
          // undoes the lookahead.
          const TLineReader beforeHeader = Lines;
          if (!IsSliceHeader(Lines.NextNonBlank(), Layout.Rank, k, t)) Lines = beforeHeader;
        }
      },
      [&](size_t x, size_t y, size_t k, size_t t) {
        // Each row starts on the next non-blank line, so blank lines between rows are ignored.
        if (x == 0) row = TTokens(Lines.NextNonBlank());
        // A short row leaves an empty token, which fails to parse and stops the read.
        if (!ParseNumber(row.Next(), GridCell(Arr, x, y, k, t))) return false;
        // After the last column the row must hold no further token. For example, a row of 3
        // numbers where 2 columns are expected counts as damage.
        return x + 1 < grid.Columns || row.AtEnd();
      });
  // The cells must be followed by "end" and then only blank lines.
  return complete && Lines.NextNonBlank() == "end" && Lines.NextNonBlank().empty();
}

template <class A>
int LoadText(const std::string& FileName, A& Arr, std::string& Comment) {
  auto file = OpenForReading(FileName);
  if (!file) return kCannotOpen;
  // The whole file is read into memory before parsing.
  const int64_t size = file->Size();
  const auto text = ReadBytes(*file, 0, static_cast<uint64_t>(size));
  if (!text) return kCannotOpen;

  TLineReader lines(*text);
  TTextHeader header = ReadTextHeader(lines);
  if (header.Status != kOK) return header.Status;
  // The text form does no conversion: the stored element type and rank must match A exactly.
  if (header.Layout.ElementCode != ElementCodeOf<A>() || header.Layout.Rank != ArrayRank<A>) {
    return kMismatch;
  }
  // Every cell takes at least two bytes (a digit and a separator or line end).
  if (!CellCount(header.Layout, static_cast<uint64_t>(size) / 2)) return kDamaged;

  // The cell count was checked against the file's size just above, so a 100-byte file can claim at
  // most 50 cells. This allocation therefore stays bounded by the file; ReadTextCells overwrites
  // every zero cell.
  A loaded = MakeArray<A>(header.Layout);
  if (!ReadTextCells(lines, header.Layout, loaded)) return kDamaged;
  Arr = std::move(loaded);
  Comment = std::move(header.Comment);
  return kOK;
}

// ---------------------------------------------------------------------------------------------
// Binary form

constexpr std::string_view kBinarySignature{"ZEBARRB\x1A", 8};
// Stored at bytes 8-9, right after the 8-byte signature.
constexpr uint16_t kBinaryVersion = 1;
// Header bytes: signature 0-7, version 8-9, element code 10, rank 11, four 32-bit extents 12-27,
// comment size 28-31, checksum 32-35. The comment follows the header, then the cells.
constexpr size_t kBinaryHeaderSize = 36;
constexpr size_t kChecksumOffset = 32;

template <class T>
void AppendLittleEndian(std::string& Out, T Value) {
  char bytes[sizeof(T)];
  // StoreLittleEndian fixes the byte order, so files do not depend on the host's byte order.
  StoreLittleEndian(bytes, Value);
  Out.append(bytes, sizeof bytes);
}

template <class T>
T LoadAt(std::string_view In, size_t Offset) {
  // There is no bounds check here; callers read only offsets that their size checks cover.
  return LoadLittleEndian<T>(In.data() + Offset);
}

// The bits of the cell at Offset: 4 or 8 bytes by the file's element code.
uint64_t CellBitsAt(std::string_view In, size_t Offset, int ElementCode) {
  // Integer cells are zero-extended to 64 bits, and StoreCell narrows them back to 32.
  return ElementCode == ArrayFileDoubleCells ? LoadAt<uint64_t>(In, Offset)
                                             : LoadAt<uint32_t>(In, Offset);
}

uint32_t ChecksumOf(std::string_view File) {
  const auto bytes = [](std::string_view part) {
    return std::span(reinterpret_cast<const uint8_t*>(part.data()), part.size());
  };
  // The CRC runs over bytes 0-31 and then everything from byte 36, skipping the checksum field.
  // SaveBinary computes it with the field still zero and the loader with it filled in, and both
  // get the same value.
  uint32_t crc = UpdateCRC32(0xFFFFFFFFu, bytes(File.substr(0, kChecksumOffset)));
  crc = UpdateCRC32(crc, bytes(File.substr(kBinaryHeaderSize)));
  return ~crc;
}

template <class A>
int SaveBinary(const std::string& FileName, const A& Arr, const std::string& Comment) {
  const auto layout = LayoutOf(Arr);
  // The comment's length must fit the 32-bit size field.
  if (!layout || Comment.size() > kMaxExtent) return kMismatch;
  std::string out(kBinarySignature);
  AppendLittleEndian(out, kBinaryVersion);
  AppendLittleEndian(out, static_cast<uint8_t>(layout->ElementCode));
  // After the rank come all four extents, zero beyond the rank, as ReadBinaryHeader requires.
  AppendLittleEndian(out, static_cast<uint8_t>(layout->Rank));
  // Extents and the comment's size are at most kMaxExtent.
  for (const uint64_t extent : layout->Extents)
    AppendLittleEndian(out, static_cast<uint32_t>(extent));
  AppendLittleEndian(out, static_cast<uint32_t>(Comment.size()));
  AppendLittleEndian(out, uint32_t{0});  // checksum, filled in below
  out += Comment;
  // Cells follow in ForEachCell's order, 4 or 8 bytes each by their type. LoadBinary fills its
  // array with the same walk, so the two orders match.
  openarrays::ForEachCell(Arr, [&](auto cell) { AppendLittleEndian(out, cell); });
  // The checksum is computed once all bytes are in place, then written into its field at offset
  // 32.
  StoreLittleEndian(out.data() + kChecksumOffset, ChecksumOf(out));
  return WriteWholeFile(FileName, out);
}

// The header of a binary-form file, checked against the file's size.
struct TBinaryHeader {
  int Status = kOK;
  TLayout Layout;
  // Bytes of comment, checked to fit between the header and the end of the file.
  uint64_t CommentSize = 0;
  uint64_t FileSize = 0;
  // Kept so the loader can checksum header and body together without reading the header twice.
  std::string Bytes;  // the header's bytes
};

TBinaryHeader ReadBinaryHeader(TFileStream& File) {
  const auto size = static_cast<uint64_t>(File.Size());
  // Reads at most 36 bytes; a shorter file yields only the bytes it has.
  auto head = ReadBytes(File, 0, std::min<uint64_t>(size, kBinaryHeaderSize));
  if (!head) return {kCannotOpen, {}, 0, 0, {}};
  // The signature test accepts a prefix. An empty file is not this form. A file shorter than 8
  // bytes that matches the start of the signature counts as this form, and as damaged because it
  // is shorter than the header. The version is checked once its two bytes are present.
  if (head->empty() || !kBinarySignature.starts_with(head->substr(0, kBinarySignature.size())) ||
      (head->size() >= 10 && LoadAt<uint16_t>(*head, 8) != kBinaryVersion)) {
    return {kNotThisForm, {}, 0, 0, {}};
  }
  TBinaryHeader header{kDamaged, {}, 0, size, {}};
  if (head->size() < kBinaryHeaderSize) return header;
  TLayout& layout = header.Layout;
  layout.ElementCode = LoadAt<uint8_t>(*head, 10);
  layout.Rank = LoadAt<uint8_t>(*head, 11);
  // Only the two known element codes and ranks 1 to 4 are accepted.
  if ((layout.ElementCode != ArrayFileIntegerCells && layout.ElementCode != ArrayFileDoubleCells) ||
      layout.Rank < 1 || layout.Rank > 4) {
    return header;
  }
  for (int d = 0; d < 4; ++d) {
    layout.Extents[d] = LoadAt<uint32_t>(*head, 12 + 4 * static_cast<size_t>(d));
    // Extents beyond the rank must be zero, as SaveBinary writes them.
    if (d >= layout.Rank && layout.Extents[d] != 0) return header;
  }
  header.CommentSize = LoadAt<uint32_t>(*head, 28);
  if (!IsStorable(layout) || header.CommentSize > kMaxExtent ||
      header.CommentSize > size - kBinaryHeaderSize) {
    return header;
  }
  const uint64_t cellBytes = size - kBinaryHeaderSize - header.CommentSize;
  const uint64_t cellSize = CellSize(layout.ElementCode);
  const auto cells = CellCount(layout, cellBytes / cellSize);
  // A 2 x 3 double array with a 5-byte comment needs exactly 36 + 5 + 48 = 89 bytes: 48 cell bytes
  // allow 6 cells, and 6 * 8 = 48 matches. At 90 bytes, 49 / 8 allows 6 cells, and 48 != 49 makes
  // the file damaged. Extents that claim more cells than the bytes hold make CellCount fail.
  if (!cells || *cells * cellSize != cellBytes) return header;
  header.Status = kOK;
  header.Bytes = std::move(*head);
  return header;
}

// Stores a cell of the file in an array cell; false when the value does not convert exactly.
bool StoreCell(uint64_t Bits, int ElementCode, double& Cell) {
  // Always exact, since every int32 value is representable as a double.
  Cell = ElementCode == ArrayFileDoubleCells
             ? std::bit_cast<double>(Bits)
             : static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(Bits)));
  return true;
}

bool StoreCell(uint64_t Bits, int ElementCode, int32_t& Cell) {
  if (ElementCode == ArrayFileIntegerCells) {
    Cell = static_cast<int32_t>(static_cast<uint32_t>(Bits));
    return true;
  }
  const double value = std::bit_cast<double>(Bits);
  // NaN fails both comparisons, infinities and values beyond int32 fail the range test, and
  // fractions fail the trunc test. So 3.0 stores 3, while 2.5 or 3e9 return false.
  if (!(value >= INT32_MIN && value <= INT32_MAX) || value != std::trunc(value)) return false;
  Cell = static_cast<int32_t>(value);
  return true;
}

template <class A>
int LoadBinary(const std::string& FileName, A& Arr, std::string& Comment, bool ConvertCells) {
  auto file = OpenForReading(FileName);
  if (!file) return kCannotOpen;
  TBinaryHeader header = ReadBinaryHeader(*file);
  if (header.Status != kOK) return header.Status;
  const TLayout& layout = header.Layout;
  // With ConvertCells the stored element type may differ from A's, but the rank must always match.
  if (layout.Rank != ArrayRank<A> || (!ConvertCells && layout.ElementCode != ElementCodeOf<A>())) {
    return kMismatch;
  }
  // Reads everything after the header, sized by the file size that ReadBinaryHeader measured.
  auto body = ReadBytes(*file, kBinaryHeaderSize, header.FileSize - kBinaryHeaderSize);
  if (!body) return kCannotOpen;
  const std::string whole = header.Bytes + *body;
  // The checksum is checked before the array is allocated; its sizes were already checked against
  // the file.
  if (LoadAt<uint32_t>(whole, kChecksumOffset) != ChecksumOf(whole)) return kDamaged;

  A loaded = MakeArray<A>(layout);
  const auto cellSize = static_cast<int>(CellSize(layout.ElementCode));
  size_t offset = kBinaryHeaderSize + header.CommentSize;
  bool exact = true;
  // StoreCell runs before && exact, so every cell is stored even after an inexact one. A single
  // inexact cell makes the load kMismatch.
  openarrays::ForEachCell(loaded, [&](auto& cell) {
    exact =
        StoreCell(CellBitsAt(whole, offset, layout.ElementCode), layout.ElementCode, cell) && exact;
    offset += static_cast<size_t>(cellSize);
  });
  if (!exact) return kMismatch;
  Arr = std::move(loaded);
  // The comment bytes are returned exactly as stored; this form uses no escaping.
  Comment = whole.substr(kBinaryHeaderSize, header.CommentSize);
  return kOK;
}

// ---------------------------------------------------------------------------------------------
// Pictures

enum class TPictureTarget { Clipboard, BMP, PNG, JPEG, Unknown };

TPictureTarget PictureTargetOf(const std::string& FileName) {
  // An empty file name sends the picture to the clipboard.
  if (FileName.empty()) return TPictureTarget::Clipboard;
  const size_t dot = FileName.find_last_of('.');
  const size_t slash = FileName.find_last_of('/');
  // The dot must come after the last '/', so a name like "dir.v2/file" has no extension and is
  // Unknown.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return TPictureTarget::Unknown;
  }
  // The extension keeps its dot and is compared in lower case: ".PNG" is PNG, while ".jpeg" is
  // Unknown.
  const std::string extension = AsciiLowerCase(std::string_view(FileName).substr(dot));
  if (extension == ".bmp") return TPictureTarget::BMP;
  if (extension == ".png") return TPictureTarget::PNG;
  if (extension == ".jpg") return TPictureTarget::JPEG;
  return TPictureTarget::Unknown;
}

TBitmap32 DrawArray(const TInt2DArray& Arr, size_t Columns, size_t Rows, int Magnification) {
  const auto m = static_cast<size_t>(Magnification);
  // The picture's width and height must fit in int. m is at least 1 because SaveArrayAsImg checks
  // the magnification first.
  if (Columns > static_cast<size_t>(INT_MAX) / m || Rows > static_cast<size_t>(INT_MAX) / m) {
    throw EOutOfMemory("SaveArrayAsImg: the picture is too large");
  }
  TBitmap32 picture(static_cast<int>(Columns * m), static_cast<int>(Rows * m));
  for (int py = 0; py < picture.Height(); ++py) {
    const size_t y = static_cast<size_t>(py) / m;
    for (int px = 0; px < picture.Width(); ++px) {
      // Each cell becomes an m x m block, with the first index running across: with m = 3, pixel
      // (7, 4) shows cell [2][1]. The cell's int value is used directly as the pixel value.
      picture.SetPixel(px, py, static_cast<uint32_t>(Arr[static_cast<size_t>(px) / m][y]));
    }
  }
  return picture;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public routines and their instantiations for the public overload sets

template <openarrays::DIArrayOfRank<1, 2, 3, 4> A>
int StoreArray(const std::string& FileName, const A& Arr, const std::string& Comment) {
  // This overload always writes slice headers.
  return StoreText(FileName, Arr, true, Comment);
}

template <openarrays::DIArrayOfRank<3, 4> A>
int StoreArray(const std::string& FileName, const A& Arr, bool SliceHeaders,
               const std::string& Comment) {
  return StoreText(FileName, Arr, SliceHeaders, Comment);
}

template <openarrays::DIArrayOfRank<1, 2, 3, 4> A>
int LoadArray(const std::string& FileName, A& Arr, std::string& Comment) {
  return LoadText(FileName, Arr, Comment);
}

template <openarrays::BinaryFileArray A>
int SaveBinaryArray(const std::string& FileName, const A& Arr, const std::string& Comment) {
  return SaveBinary(FileName, Arr, Comment);
}

template <openarrays::BinaryFileArray A>
int LoadBinaryArray(const std::string& FileName, A& Arr, std::string& Comment, bool ConvertCells) {
  return LoadBinary(FileName, Arr, Comment, ConvertCells);
}

// Only the header and the comment are read; the cells stay unread. Extents fit in int because
// IsStorable caps them at kMaxExtent.
int ReadBinaryArrayHeader(const std::string& FileName, int& Dim1, int& Dim2, int& Dim3, int& Dim4,
                          std::string& Comment, int& ElementCode) {
  auto file = OpenForReading(FileName);
  if (!file) return kCannotOpen;
  const TBinaryHeader header = ReadBinaryHeader(*file);
  if (header.Status != kOK) return header.Status;
  auto comment = ReadBytes(*file, kBinaryHeaderSize, header.CommentSize);
  if (!comment) return kCannotOpen;
  const TLayout& layout = header.Layout;
  int* dims[] = {&Dim1, &Dim2, &Dim3, &Dim4};
  // Dimensions beyond the rank are reported as -1.
  for (int d = 0; d < 4; ++d) *dims[d] = d < layout.Rank ? static_cast<int>(layout.Extents[d]) : -1;
  Comment = std::move(*comment);
  ElementCode = layout.ElementCode;
  return kOK;
}

int SaveArrayAsImg(const std::string& FileName, const TInt2DArray& Arr, int Magnification) {
  // A magnification outside 1 to 10 and a ragged array both give -2, an unknown extension gives
  // -1, and an empty array gives -3.
  if (Magnification < 1 || Magnification > 10) return -2;
  const TPictureTarget target = PictureTargetOf(FileName);
  if (target == TPictureTarget::Unknown) return -1;
  const auto shape = openarrays::ShapeOf(Arr);
  if (!shape) return -2;
  if (openarrays::IsEmptyShape(*shape)) return -3;
  // For a 2-D array the shape holds the column count, then the row count.
  TBitmap32 picture = DrawArray(Arr, (*shape)[0], (*shape)[1], Magnification);
  switch (target) {
    case TPictureTarget::Clipboard:
      Clipboard().SetBitmap(std::move(picture));
      break;
    case TPictureTarget::BMP:
      picture.SaveToBMPFile(FileName);
      break;
    case TPictureTarget::PNG:
      picture.SaveToPNGFile(FileName);
      break;
    case TPictureTarget::JPEG:
      picture.SaveToJPEGFile(FileName);
      break;
    case TPictureTarget::Unknown:
      break;
  }
  return 0;
}

// The templates are defined only in this file, so only the array types instantiated here link.
// Ranks 3 and 4 also get the overload with SliceHeaders.
template int StoreArray(const std::string&, const TIntArray&, const std::string&);
template int StoreArray(const std::string&, const TInt2DArray&, const std::string&);
template int StoreArray(const std::string&, const TInt3DArray&, const std::string&);
template int StoreArray(const std::string&, const TInt4DArray&, const std::string&);
template int StoreArray(const std::string&, const TDoubleArray&, const std::string&);
template int StoreArray(const std::string&, const TDouble2DArray&, const std::string&);
template int StoreArray(const std::string&, const TDouble3DArray&, const std::string&);
template int StoreArray(const std::string&, const TDouble4DArray&, const std::string&);
template int StoreArray(const std::string&, const TInt3DArray&, bool, const std::string&);
template int StoreArray(const std::string&, const TInt4DArray&, bool, const std::string&);
template int StoreArray(const std::string&, const TDouble3DArray&, bool, const std::string&);
template int StoreArray(const std::string&, const TDouble4DArray&, bool, const std::string&);

template int LoadArray(const std::string&, TIntArray&, std::string&);
template int LoadArray(const std::string&, TInt2DArray&, std::string&);
template int LoadArray(const std::string&, TInt3DArray&, std::string&);
template int LoadArray(const std::string&, TInt4DArray&, std::string&);
template int LoadArray(const std::string&, TDoubleArray&, std::string&);
template int LoadArray(const std::string&, TDouble2DArray&, std::string&);
template int LoadArray(const std::string&, TDouble3DArray&, std::string&);
template int LoadArray(const std::string&, TDouble4DArray&, std::string&);

// The binary form is instantiated for 2-D integer arrays and for 2-D to 4-D double arrays only.
template int SaveBinaryArray(const std::string&, const TInt2DArray&, const std::string&);
template int SaveBinaryArray(const std::string&, const TDouble2DArray&, const std::string&);
template int SaveBinaryArray(const std::string&, const TDouble3DArray&, const std::string&);
template int SaveBinaryArray(const std::string&, const TDouble4DArray&, const std::string&);

template int LoadBinaryArray(const std::string&, TInt2DArray&, std::string&, bool);
template int LoadBinaryArray(const std::string&, TDouble2DArray&, std::string&, bool);
template int LoadBinaryArray(const std::string&, TDouble3DArray&, std::string&, bool);
template int LoadBinaryArray(const std::string&, TDouble4DArray&, std::string&, bool);

}  // namespace zeb
