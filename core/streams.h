// Byte streams and text files as the suite reads and writes them: little-endian binary values
// (including the 10-byte x87 extended format, encoded portably), lines, free-format number
// scanning, whole-stream text, the XML tag scanners every XML reader is built on, search and
// replace in memory streams, and TMixedFStream, a file stream mixing text lines and numbers.
//
// Text conventions: strings hold bytes; writing a string writes its bytes as they are, and
// reading turns every byte into one char ("8-bit text"). Only StreamAsString decodes (UTF-16LE
// into UTF-8).
//
// Every routine that scans a stream reads it in blocks through TBufferedStreamReader and, when
// it returns, leaves the stream positioned just behind the last byte it consumed, so "the
// position is just behind X" holds although more was read from the stream.
//
// No routine raises on bad data; errors of the stream itself (EReadError, EFOpenError, ...) and
// of text files (EInOutError) pass through.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/byteorder.h"
#include "platform/stream.h"
#include "platform/stringlist.h"
#include "platform/textfile.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Buffered reading
// ---------------------------------------------------------------------------------------------

// Reads a stream through a block buffer, so that scanners pay one virtual call per block, not per
// byte. The blocks start small (a scanner that needs a few bytes copies few) and double up to
// 64 KiB on every refill. The destructor (or Release) moves the stream back to the logical
// position, i.e. just behind the last byte taken with Get or Advance.
class TBufferedStreamReader {
 public:
  explicit TBufferedStreamReader(TStream& Stream);
  ~TBufferedStreamReader();
  TBufferedStreamReader(const TBufferedStreamReader&) = delete;
  TBufferedStreamReader& operator=(const TBufferedStreamReader&) = delete;

  // The next byte (0..255), or -1 at the end of the stream.
  int Get() {
    if (FPos == FLen && !Refill()) return -1;
    return FBuffer[FPos++];
  }
  // Gives back the byte just taken with Get (which must have returned a byte).
  void Unget() { --FPos; }
  // The bytes buffered but not yet taken, refilled when none are left; empty only at the end.
  std::string_view Window() {
    if (FPos == FLen) Refill();
    return {reinterpret_cast<const char*>(FBuffer) + FPos, FLen - FPos};
  }
  // Takes Count bytes of the window.
  void Advance(size_t Count) { FPos += Count; }

  // Skips up to and including the next Delim; false (at the end) when there is none.
  bool SkipPast(char Delim);
  enum TAppendResult { arFound, arEnd, arLimit };
  // Appends the bytes up to and including the next Delim to Out while Out is shorter than
  // MaxSize: arFound, arEnd (stream ended first) or arLimit (Out reached MaxSize first).
  TAppendResult AppendThrough(char Delim, std::string& Out, size_t MaxSize);

  // The logical position in the stream.
  int64_t Position() const;
  // Moves the stream to the logical position and empties the buffer.
  void Release();

 private:
  bool Refill();

  static constexpr size_t kFirstBlockSize = 256;
  static constexpr size_t kMaxBlockSize = 64 * 1024;

  TStream& FStream;
  uint8_t* FBuffer;  // FFirstBlock, then FLargeBlock
  size_t FCapacity = 0;
  size_t FPos = 0;
  size_t FLen = 0;
  uint8_t FFirstBlock[kFirstBlockSize];  // the first block costs no allocation
  std::unique_ptr<uint8_t[]> FLargeBlock;
};

// The same interface over an open text file, one character at a time (the file buffers). The
// one byte given back with Unget is kept here, not in the file.
class TTextFileReader {
 public:
  explicit TTextFileReader(TTextFile& File) : FFile(File) {}

  int Get();
  void Unget() { FPending = FLast; }
  bool SkipPast(char Delim);
  using TAppendResult = TBufferedStreamReader::TAppendResult;
  TAppendResult AppendThrough(char Delim, std::string& Out, size_t MaxSize);

 private:
  TTextFile& FFile;
  int FLast = -1;
  int FPending = -1;
};

// ---------------------------------------------------------------------------------------------
// Binary values, little-endian
//
// Longint: 4-byte two's complement; Single, Double: IEEE binary32/binary64; Extended: the x87
// 80-bit format, 64-bit significand with explicit integer bit in bytes 0..7, then sign and
// 15-bit exponent biased by 16383 in bytes 8..9; Byte: 1 byte. The readers set IOError true (and
// return 0) when fewer bytes than needed were left; the bytes that were there are consumed.
// ---------------------------------------------------------------------------------------------

void WriteLongintToStream(TStream& Stream, int32_t Value);
void WriteSingleToStream(TStream& Stream, float Value);
void WriteDoubleToStream(TStream& Stream, double Value);
void WriteExtendedToStream(TStream& Stream, long double Value);
void WriteByteToStream(TStream& Stream, uint8_t Value);

int32_t ReadLongintFromStream(TStream& Stream, bool& IOError);
long double ReadSingleFromStream(TStream& Stream, bool& IOError);
long double ReadDoubleFromStream(TStream& Stream, bool& IOError);
long double ReadExtendedFromStream(TStream& Stream, bool& IOError);
uint8_t ReadByteFromStream(TStream& Stream, bool& IOError);

using TExtendedBytes = std::array<uint8_t, 10>;
// The 10-byte image of Value. NaN is written as the quiet NaN C000000000000000 (sign kept); a
// value beyond the 80-bit range (only where long double is wider) becomes infinity.
TExtendedBytes EncodeExtended(long double Value);
// The value of a 10-byte image, for every bit pattern: denormals and pseudo-denormals (exponent
// 0) are scaled by 2^-16445; unnormals (integer bit clear, exponent neither 0 nor 7FFF),
// pseudo-infinities and NaNs read as NaN, as the x87 treats them as invalid operands.
long double DecodeExtended(const TExtendedBytes& Bytes);

// The stream image of a value of an integer or real container (vectors, matrices): an int32 as
// 4 little-endian bytes, a double as a 10-byte extended number (which holds every double
// exactly). The indices of a stored range are written as images of the cell type too; Index
// reads one back, a real one rounded to the nearest integer (halves to even), and gives nothing
// for a NaN or a value beyond the Integer range.
template <class T>
struct TStreamImage;

template <>
struct TStreamImage<int32_t> {
  static constexpr int Size = 4;
  static void Put(int32_t Value, uint8_t* Out) { StoreLittleEndian(Out, Value); }
  static int32_t Get(const uint8_t* In) { return LoadLittleEndian<int32_t>(In); }
  static std::optional<int> Index(const uint8_t* In) { return Get(In); }
};

template <>
struct TStreamImage<double> {
  static constexpr int Size = static_cast<int>(sizeof(TExtendedBytes));
  static void Put(double Value, uint8_t* Out);
  static double Get(const uint8_t* In);
  static std::optional<int> Index(const uint8_t* In);
};

// ---------------------------------------------------------------------------------------------
// Text lines
// ---------------------------------------------------------------------------------------------

// The bytes of s.
void WriteStringStream(TStream& Stream, std::string_view s);
// The bytes of s, then CR LF.
void WriteLnStream(TStream& Stream, std::string_view s);

// Reads the next line, control characters included. Mode says which byte ends it: 0 LF, 1 CR,
// 2 CR or LF, 3 a CR after an LF, 4 an LF after a CR (previous byte of the same line), any
// other: none (the line runs to the end). A line so ended loses up to two trailing CR/LF bytes
// ("ab" CR LF gives "ab" in mode 0). EndOfStream becomes true when the stream ended before a
// line end; the bytes read so far are returned.
std::string ReadLnStream(TStream& Stream, bool& EndOfStream, int Mode);
// The number of LF bytes from the position to the end (the stream is then at its end).
int CountLinesInStream(TStream& Stream);

// ---------------------------------------------------------------------------------------------
// Scanning
// ---------------------------------------------------------------------------------------------

// Skips to just behind the next byte b; false (stream at its end) when there is none.
bool FindInStream(TStream& Stream, uint8_t b);

// Skips blanks, LF and CR, reads an optional '+' or '-' and the decimal digits that follow, and
// consumes the first byte after them. No digit gives 0. A value beyond the 32-bit range
// saturates at 2147483647 or -2147483648 (all its digits are still consumed); the second form
// reports that through Overflow.
int ScanStreamDecimal(TStream& Stream);
int ScanStreamDecimal(TStream& Stream, bool& Overflow);
// The same scan over any byte source with int Get() (-1 at the end).
template <class Source>
int ScanDecimalFrom(Source& In, bool& Overflow);

// The scanner behind ScanStreamFPNum, fed one byte at a time, so that other byte sources scan
// numbers exactly as streams do. State() tells where the scan stands: 1 nothing read yet, 2 a
// sign read, 3 in the integer digits, 4 on the decimal separator, 5 in the fraction digits,
// 6 on the exponent letter, 7 on the exponent's sign, 8 in the exponent digits; 9 once a number
// was completed and -1 once the bytes cannot be one. DecPChar picks the separator: 1 '.', 2 ',',
// 3 either, any other value none. The byte that completes or fails the scan is consumed too.
class TFPNumScanner {
 public:
  TFPNumScanner(bool AllowExp, int DecPChar);
  // Feeds the next byte, or -1 for "no more input" (taken as 'Z'); false once finished or failed.
  bool Feed(int Byte);
  int State() const { return FState; }
  // The number scanned: 0 after a failed scan. Beyond the double range the value saturates at
  // +-DBL_MAX (never infinite); below it, it becomes +-0. Values up to DBL_MAX are kept exactly
  // as the nearest double of the text.
  double Value() const;

 private:
  enum TCharClass : uint8_t { ccSeparator, ccDigit, ccSign, ccExp, ccSpace, ccOther };
  using TClassTable = std::array<TCharClass, 256>;
  // Next state by state 1..8 (rows) and character class (columns in TCharClass order); 0 in the
  // 'E' column of states 3..5 stands for "6 if exponents are allowed, else 9".
  static constexpr int8_t kNext[8][6] = {
      {4, 3, 2, -1, 1, -1},     // 1 start
      {4, 3, -1, -1, -1, -1},   // 2 after sign
      {4, 3, 9, 0, 9, 9},       // 3 integer digits
      {-1, 5, 9, 0, 9, 9},      // 4 just after the separator
      {-1, 5, 9, 0, 9, 9},      // 5 fraction digits
      {-1, 8, 7, -1, -1, -1},   // 6 after 'E'
      {-1, 8, -1, -1, -1, -1},  // 7 after the exponent sign
      {9, 8, 9, 9, 9, 9},       // 8 exponent digits
  };
  // Exponent digits join the number text while the exponent read so far is at most this.
  static constexpr int kMaxExponentText = 4200;

  static const TClassTable& ClassTable(int DecPChar);
  void Append(char c);
  std::string_view Text() const;

  bool FAllowExp;
  const TClassTable& FClasses;
  int FState = 1;
  int FExponent = 0;  // value of the exponent digits so far, saturating above the digit limit
  // The number text handed to the conversion ('.' as separator): in FShort while it fits, else
  // all of it in FLong. Scanning a typical number then allocates nothing.
  size_t FLength = 0;
  char FShort[40];
  std::string FLong;
};

// Converts a whole decimal number text (optional sign, digits with an optional '.', optional
// exponent; nothing else, so no blanks, "inf" or "nan") to the nearest double. A value too
// small for a double gives +-0. A value too large gives +-DBL_MAX with Overflow set; the result
// is then still true. False for any other text.
bool DecimalTextToDouble(std::string_view Text, double& Value, bool& Overflow);

// Scans a floating-point number with TFPNumScanner from the stream's position (see there).
// '  -12.5e3;' gives -12500 with the ';' consumed; an empty stream gives 0.
double ScanStreamFPNum(TStream& Stream, bool AllowExp, int DecPChar);

// Reads up to and including the first occurrence of Delim (ASCII case ignored): Status 0, the
// bytes from the start position through Delim, stream just behind Delim. When Delim does not
// occur before the end: Status -1, the result is empty and the stream is back at its start
// position. Runs in time linear in the bytes read.
std::string ReadStreamUntil(TStream& Stream, std::string_view Delim, int& Status);

// From the position to the end, pairs of bytes read as UTF-16LE code units and returned as
// UTF-8: surrogate pairs are joined, a lone surrogate becomes U+FFFD, a final odd byte is
// dropped. A byte order mark is an ordinary character here (U+FEFF).
std::string StreamAsString(TStream& Stream);
// From the position to the end, the bytes as they are.
std::string StreamAsByteString(TStream& Stream);

// ---------------------------------------------------------------------------------------------
// XML tag scanning
//
// A tag list holds lower-case tag names (closing tags written with their slash, "/matrix"); by
// convention its last entry is a placeholder that matches nothing, because every name not in
// the list (and the end of the input) gives the last index (-1 for an empty list).
//
// Comments "<!-- ... -->" are skipped up to their "-->" (they may contain '>'), CDATA sections
// up to "]]>", other declarations ("<!DOCTYPE ...>") up to the next '>'. A processing
// instruction "<?xml ...?>" is returned as a tag named "?xml" with its attribute text and no
// contents. An empty element may be written with or without a blank before "/>".
//
// Bound: the text of one tag, and the contents of one element (closing tag included), are each
// limited to MaxXMLContentsLength bytes, so that a missing '>' or closing tag does not pull the
// rest of a large stream into memory. When the closing tag has not come by then, the scan stops
// there: Contents is empty, Attributes holds the tag's attributes, the result is the last index
// and the stream (file) stays where the scan stopped, MaxXMLContentsLength bytes behind the
// opening tag, so that a caller looping over tags still advances. A tag text beyond the bound
// gives the last index in the same way.
// ---------------------------------------------------------------------------------------------

inline constexpr int64_t kDefaultMaxXMLContentsLength = int64_t{64} << 20;
// Process-wide; at least 1.
int64_t MaxXMLContentsLength();
void SetMaxXMLContentsLength(int64_t Bytes);

// Reads the next tag: Attributes is the text after the tag name (whitespace-stripped, without
// '>', "/>" or "?>"); for an element that is neither empty, closing (returned as "/name") nor a
// processing instruction, Contents is the text up to the first closing tag of the same name
// (ASCII case ignored), which is consumed. When the stream ends before it, Contents keeps what
// was read. The result is the index of the lower-cased name in TagList (exact comparison), or
// the last index.
int ReadNextTagInStream(TStream& Stream, std::span<const std::string> TagList,
                        std::string& Attributes, std::string& Contents);
// The same on an open text file, except that Contents grows in pieces ending with '>': the
// characters after the last '>' before the end of the file are dropped.
int ReadNextTagInTextFile(TTextFile& f, std::span<const std::string> TagList,
                          std::string& Attributes, std::string& Contents);

// The value of the attribute AttrName (ASCII case ignored) in an attribute text of name=value
// pairs; values are plain (up to white space) or enclosed in double quotes (and may then hold
// blanks and '='). Empty when the name is absent or the text is malformed (a '"' in a name, a
// second '=' in a plain value). The text must not begin with the element name.
std::string ScanForXMLAttrib(std::string_view Attributes, std::string_view AttrName);

// The white space of XML text: blank, tab, carriage return and line feed.
constexpr bool IsXMLWhite(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Text without the XML white space at either end.
std::string_view StripXMLWhite(std::string_view s);

// The head of a tag: its lower-cased name ("/name" for a closing tag, "?xml" for a processing
// instruction), its attribute text (white space stripped, without '>', "/>" or "?>"), and
// whether contents and a closing tag follow (not for an empty, closing or instruction tag).
struct TXMLTagHead {
  std::string Name;
  std::string Attributes;
  bool HasContents = false;
};

// Passes over tags, without reading their contents, up to the next one whose lower-cased name
// is Name: true with its head, the reader just behind its '>'; false at the end of the input.
// Comments, CDATA sections and declarations are skipped as above, and so is a tag whose text
// exceeds the bound.
bool SkipToXMLTag(TBufferedStreamReader& In, std::string_view Name, TXMLTagHead& Head);
bool SkipToXMLTag(TTextFileReader& In, std::string_view Name, TXMLTagHead& Head);

// Finds the next element named TagName (ASCII case ignored) from the stream's position, passing
// over other tags without reading their contents (so an element nested in another is found):
// Attributes and Contents as ReadNextTagInStream gives them, stream behind the element, true.
// False with both empty and the stream at its end when there is none, and false with Contents
// empty when the element's contents exceed the bound.
bool ScanStreamForXMLTag(TStream& Stream, std::string_view TagName, std::string& Attributes,
                         std::string& Contents);
// Moves the stream to the '<' of the next tag whose lower-cased name is in TagList and sets Ix
// to its index; tags in between are passed over without their contents. Ix = -1 and the stream
// at its end when there is none.
void ReadStreamUntilTagList(TStream& Stream, std::span<const std::string> TagList, int& Ix);

// ---------------------------------------------------------------------------------------------
// Extracting and replacing
// ---------------------------------------------------------------------------------------------

// Splits a message-like stream from its position on: the lines up to the first empty line go
// into Lines (lines end with CR LF, LF or CR), the empty line is consumed, and the remaining
// bytes become the content of Mem (position 0). Lines and Mem are cleared first. Without an
// empty line every line goes into Lines and Mem stays empty.
void ExtractFromStream(TStream& Stream, TMemoryStream& Mem, TStrings& Lines);

// Called for a modifier command of the replacement text that SearchAndReplace does not know:
// Substring holds the matched text on entry and the text to insert on return.
using TSRUnknownModifierEvent =
    std::function<void(const std::string& Command, std::string& Substring)>;

// Copies the whole of InStream (whatever its position; it is not changed) into OutStream
// (cleared first, position 0 afterwards), replacing occurrences of FindText, found left to right
// without overlap (ASCII case ignored with IgnoreCase). Occurrences before number
// FirstOccurrence (1-based; values below 1 count as 1) are kept, and at most MaxReplacements
// (<= 0: no limit) are replaced. An empty FindText replaces nothing.
//
// ReplaceText may contain modifier commands enclosed in the brackets given by ModifierBrackets
// (its first character opens, its last closes; empty: no commands, ReplaceText is literal).
// Known commands (ASCII case ignored): "match" inserts the matched text as it stands in the
// input, "n" the running number of the replacement (1, 2, ...). Any other command is handed to
// OnUnknownModifier; without a handler it is inserted literally, brackets included, as is an
// opening bracket without a closing one. Returns the number of replacements.
int SearchAndReplace(TMemoryStream& InStream, TMemoryStream& OutStream, std::string_view FindText,
                     std::string_view ReplaceText, bool IgnoreCase, int FirstOccurrence,
                     int MaxReplacements, std::string_view ModifierBrackets,
                     const TSRUnknownModifierEvent& OnUnknownModifier);

// ---------------------------------------------------------------------------------------------
// TMixedFStream: a file stream of text lines and binary numbers
// ---------------------------------------------------------------------------------------------

class TMixedFStream : public TFileStream {
 public:
  // Mode: the file-mode flags of TFileStream (fmCreate, fmOpenRead, ...).
  TMixedFStream(const std::string& FileName, uint16_t Mode) : TFileStream(FileName, Mode) {}

  using TFileStream::Read;
  using TFileStream::Write;

  // True when the position is at or behind the end.
  bool Eos();

  void Write(std::string_view s) { WriteStringStream(*this, s); }
  void WriteLn(std::string_view s) { WriteLnStream(*this, s); }
  void WriteByte(uint8_t b) { WriteByteToStream(*this, b); }
  void WriteInteger(int32_t i) { WriteLongintToStream(*this, i); }
  void WriteDouble(double d) { WriteDoubleToStream(*this, d); }

  // The next line: bytes from 32 up and tab are kept, other control characters dropped; the line
  // ends by the modes of ReadLnStream (the ending byte is consumed, nothing more) or at the end
  // of the file.
  std::string ReadLn(int EOLMode);
  uint8_t ReadByte(bool& IOError) { return ReadByteFromStream(*this, IOError); }
  int32_t ReadInteger(bool& IOError) { return ReadLongintFromStream(*this, IOError); }
  double ReadDouble(bool& IOError) {
    return static_cast<double>(ReadDoubleFromStream(*this, IOError));
  }
  long double ReadExtended(bool& IOError) { return ReadExtendedFromStream(*this, IOError); }
  int ReadDecimal() { return ScanStreamDecimal(*this); }
  double ReadFPNum(bool AllowExp, int DecPChar) {
    return ScanStreamFPNum(*this, AllowExp, DecPChar);
  }
};

// ---------------------------------------------------------------------------------------------
// Inline and template definitions

// Feed runs once per byte of every number scanned, so it is inline.
inline bool TFPNumScanner::Feed(int Byte) {
  if (FState == 9 || FState == -1) return false;
  const TCharClass cls = FClasses[Byte < 0 ? 'Z' : Byte];
  int next = kNext[FState - 1][cls];
  if (next == 0) next = FAllowExp ? 6 : 9;
  FState = next;
  if (next == 9) {
    if (Text().back() == '.') Append('0');
    return false;
  }
  if (next == -1) return false;
  if (cls == ccSpace) return true;  // white space in the start state
  if (cls == ccSeparator) {
    Append('.');
  } else if (next == 8) {
    FExponent = std::min(10 * FExponent + (Byte - '0'), kMaxExponentText + 1);
    if (FExponent <= kMaxExponentText) Append(static_cast<char>(Byte));
  } else {
    Append(cls == ccExp ? 'E' : static_cast<char>(Byte));
  }
  return true;
}

inline void TFPNumScanner::Append(char c) {
  if (FLength < sizeof FShort) {
    FShort[FLength++] = c;
    return;
  }
  if (FLength == sizeof FShort) FLong.assign(FShort, FLength);
  FLong += c;
  ++FLength;
}

inline std::string_view TFPNumScanner::Text() const {
  return FLength <= sizeof FShort ? std::string_view(FShort, FLength) : std::string_view(FLong);
}

template <class Source>
int ScanDecimalFrom(Source& In, bool& Overflow) {
  constexpr int64_t kMaxMagnitude = int64_t{INT32_MAX} + 1;  // that of INT32_MIN
  Overflow = false;
  int c = In.Get();
  while (c == ' ' || c == '\n' || c == '\r') c = In.Get();
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = In.Get();
  int64_t magnitude = 0;
  for (; c >= '0' && c <= '9'; c = In.Get()) {
    magnitude = 10 * magnitude + (c - '0');
    if (magnitude > kMaxMagnitude) {
      magnitude = kMaxMagnitude;
      Overflow = true;
    }
  }
  if (negative) return static_cast<int>(-magnitude);
  if (magnitude > INT32_MAX) {
    Overflow = true;
    return INT32_MAX;
  }
  return static_cast<int>(magnitude);
}

}  // namespace zeb
