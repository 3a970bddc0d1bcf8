/*
 * Implements the stream routines declared in the header. Scanners wrap the stream in a
 * TBufferedStreamReader, take bytes through Window and Advance or Get, and let its destructor seek
 * back over bytes that were buffered but not taken, so the stream ends just behind the last byte
 * used. Binary values go through fixed-size little-endian byte arrays, with Extended converted by
 * EncodeExtended and DecodeExtended. Line readers carry the byte before each window into
 * FindLineEnd so a two-byte line end split across blocks is still found. Whole-stream readers
 * collect their bytes with ReadRest.
 */
#include "core/streams.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/stringl.h"
#include "platform/ascii.h"

namespace zeb {

namespace {

// First block size of ReadRest; blocks double from here up to 16 times this (1 MiB).
constexpr size_t kRestBlockSize = 64 * 1024;

// Reads Count bytes into Buffer as far as the stream has them; the number read.
int64_t ReadUpTo(TStream& Stream, void* Buffer, int64_t Count) {
  // Loops because a single Read may return fewer bytes than asked. The first result of zero or
  // below counts as the end, and Count <= 0 returns 0 without reading.
  auto* bytes = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const int64_t n = Stream.Read(bytes + done, Count - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

template <size_t N>
bool ReadExactly(TStream& Stream, std::array<uint8_t, N>& Bytes) {
  // True only when all N bytes arrived; a short read still consumes the bytes that were there.
  return ReadUpTo(Stream, Bytes.data(), N) == static_cast<int64_t>(N);
}

template <class T>
void WriteLittleEndian(TStream& Stream, T Value) {
  std::array<uint8_t, sizeof(T)> bytes;
  StoreLittleEndian(bytes.data(), Value);
  Stream.WriteBuffer(bytes.data(), bytes.size());
}

template <class T>
T ReadLittleEndian(TStream& Stream, bool& IOError) {
  std::array<uint8_t, sizeof(T)> bytes;
  IOError = !ReadExactly(Stream, bytes);
  // On a short read the partly filled bytes are ignored and the result is zero.
  return IOError ? T(0) : LoadLittleEndian<T>(bytes.data());
}

TExtendedBytes ExtendedBytesAt(const uint8_t* In) {
  TExtendedBytes image;
  // Copies exactly the 10 bytes of the image, so In must point at at least that many.
  std::copy_n(In, image.size(), image.begin());
  return image;
}

// Index of the byte that ends a line in Window, given the byte before the window (-1 if none),
// or npos. Modes as ReadLnStream documents them.
size_t FindLineEnd(std::string_view Window, int Mode, int Previous) {
  // The byte before position i, falling back to Previous at i == 0. Example: in mode 4, if a
  // window ends with CR and the next window starts with LF, Previous is CR and index 0 is the line
  // end.
  auto previousOf = [&](size_t i) {
    return i > 0 ? static_cast<unsigned char>(Window[i - 1]) : Previous;
  };
  // Tries each occurrence of end in turn and returns the first one directly preceded by before.
  auto findAfter = [&](char end, int before) {
    for (size_t i = Window.find(end); i != std::string_view::npos; i = Window.find(end, i + 1))
      if (previousOf(i) == before) return i;
    return std::string_view::npos;
  };
  switch (Mode) {
    case 0:
      return Window.find('\n');
    case 1:
      return Window.find('\r');
    case 2:
      return Window.find_first_of("\r\n");
    case 3:
      return findAfter('\r', '\n');
    case 4:
      return findAfter('\n', '\r');
    default:
      return std::string_view::npos;
  }
}

// Strips at most one byte; ReadLnStream calls it twice to drop a CR LF or LF CR pair.
void RemoveTrailingLineEndByte(std::string& Line) {
  if (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r')) Line.pop_back();
}

// The rest of the stream, read in blocks (the stream's Size is not trusted).
std::string ReadRest(TStream& Stream) {
  std::string bytes;
  size_t block = kRestBlockSize;
  for (;;) {
    const size_t used = bytes.size();
    // Grows the string by a whole block, then shrinks it to what was actually read. Example: a 100
    // KiB stream fills the first 64 KiB block, then reads 36 KiB of a 128 KiB block and returns.
    bytes.resize(used + block);
    const int64_t n = ReadUpTo(Stream, bytes.data() + used, static_cast<int64_t>(block));
    bytes.resize(used + static_cast<size_t>(n));
    // A short block means the end. When the length is an exact multiple of the blocks, one more
    // read returning 0 ends the loop.
    if (n < static_cast<int64_t>(block)) return bytes;
    block = std::min<size_t>(2 * block, 16 * kRestBlockSize);
  }
}

// Encodes by range into one to four bytes. Example: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
void AppendUtf8(char32_t CodePoint, std::string& Out) {
  if (CodePoint < 0x80) {
    Out += static_cast<char>(CodePoint);
  } else if (CodePoint < 0x800) {
    Out += static_cast<char>(0xC0 | (CodePoint >> 6));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else if (CodePoint < 0x10000) {
    Out += static_cast<char>(0xE0 | (CodePoint >> 12));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (CodePoint >> 18));
    Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  }
}

bool IsHighSurrogate(char32_t Unit) {
  return Unit >= 0xD800 && Unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t Unit) {
  return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

// Order of magnitude (decimal exponent of the leading digit) of a number text that the
// conversion found out of range: non-negative means too large, negative too small.
int64_t DecimalMagnitude(std::string_view Text) {
  // Example "123.4e5": point 3, first non-zero digit 0, leading 2, result 7. For "0.0012": point
  // 1, first non-zero digit 4, leading -3.
  const auto [mantissa, exponent] = SplitExponent(Text);
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  const size_t firstNonZero = mantissa.find_first_of("123456789");
  // A text with no non-zero digit gets the lowest magnitude, so it counts as too small and gives
  // zero.
  if (firstNonZero == std::string_view::npos) return INT64_MIN;
  const int64_t leading = firstNonZero < point
                              ? static_cast<int64_t>(point - firstNonZero) - 1
                              : static_cast<int64_t>(point) - static_cast<int64_t>(firstNonZero);
  return leading + exponent;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Buffered reading

TBufferedStreamReader::TBufferedStreamReader(TStream& Stream)
    : FStream(Stream), FBuffer(FFirstBlock) {}

// Release puts the unread buffered bytes back, which leaves the stream at the logical position.
TBufferedStreamReader::~TBufferedStreamReader() {
  try {
    Release();
  } catch (const Exception&) {
    // Seeking back over bytes just read does not fail on the suite's streams; a destructor cannot
    // report it anyway.
  }
}

// The first fill uses the 256-byte FFirstBlock. Each later fill doubles the capacity and allocates
// a new block, 512, 1024, up to 64 KiB, after which that block is reused. Refill discards the
// buffer, so callers invoke it only when every byte has been taken, and a window obtained earlier
// is invalid after it.
bool TBufferedStreamReader::Refill() {
  if (FCapacity == 0) {
    FCapacity = kFirstBlockSize;
  } else if (FCapacity < kMaxBlockSize) {
    FCapacity *= 2;
    FLargeBlock = std::make_unique_for_overwrite<uint8_t[]>(FCapacity);
    FBuffer = FLargeBlock.get();
  }
  FPos = 0;
  // FLen of 0 marks the end of the stream for Get and Window.
  FLen = static_cast<size_t>(ReadUpTo(FStream, FBuffer, static_cast<int64_t>(FCapacity)));
  return FLen > 0;
}

bool TBufferedStreamReader::SkipPast(char Delim) {
  for (std::string_view w = Window(); !w.empty(); w = Window()) {
    const size_t at = w.find(Delim);
    if (at != std::string_view::npos) {
      Advance(at + 1);
      return true;
    }
    // Takes the whole window when it holds no Delim, which makes Window refill on the next pass.
    Advance(w.size());
  }
  return false;
}

TBufferedStreamReader::TAppendResult TBufferedStreamReader::AppendThrough(char Delim,
                                                                          std::string& Out,
                                                                          size_t MaxSize) {
  for (std::string_view w = Window(); !w.empty(); w = Window()) {
    // The limit is checked before each window. Example: with MaxSize 10 and Out at 8 bytes, a
    // window "abcdef" without Delim appends "ab", and the next pass returns arLimit.
    if (Out.size() >= MaxSize) return arLimit;
    w = w.substr(0, MaxSize - Out.size());
    const size_t at = w.find(Delim);
    const size_t take = at == std::string_view::npos ? w.size() : at + 1;
    Out.append(w.data(), take);
    Advance(take);
    if (at != std::string_view::npos) return arFound;
  }
  return arEnd;
}

int64_t TBufferedStreamReader::Position() const {
  // The stream has already moved past the buffered bytes, so the ones not yet taken are
  // subtracted.
  return FStream.Position() - static_cast<int64_t>(FLen - FPos);
}

void TBufferedStreamReader::Release() {
  // Seeks back by the number of untaken bytes. Zeroing FPos and FLen makes the next Get or Window
  // refill, and makes a second Release, such as the destructor's, do nothing.
  if (FPos < FLen) FStream.Seek(-static_cast<int64_t>(FLen - FPos), soCurrent);
  FPos = FLen = 0;
}

int TTextFileReader::Get() {
  // A byte given back with Unget is returned before anything new is read from the file.
  if (FPending >= 0) {
    FLast = FPending;
    FPending = -1;
    return FLast;
  }
  // Casting to unsigned char keeps bytes 128..255 non-negative, so they stay distinct from the -1
  // end marker.
  FLast = FFile.Eof() ? -1 : static_cast<unsigned char>(FFile.ReadChar());
  return FLast;
}

bool TTextFileReader::SkipPast(char Delim) {
  for (int c = Get(); c >= 0; c = Get())
    if (c == static_cast<unsigned char>(Delim)) return true;
  return false;
}

TTextFileReader::TAppendResult TTextFileReader::AppendThrough(char Delim, std::string& Out,
                                                              size_t MaxSize) {
  for (;;) {
    if (Out.size() >= MaxSize) return TBufferedStreamReader::arLimit;
    // The pending byte must go out first, ahead of the file's own run copy, or it would land out
    // of order.
    if (FPending >= 0) {
      const int c = Get();
      Out += static_cast<char>(c);
      if (c == static_cast<unsigned char>(Delim)) return TBufferedStreamReader::arFound;
      continue;
    }
    // The loop repeats while ReadThrough reports no Delim; the limit and Eof checks then end it.
    if (FFile.Eof()) return TBufferedStreamReader::arEnd;
    // The file copies whole runs out of its buffer.
    if (FFile.ReadThrough(Delim, Out, MaxSize - Out.size())) return TBufferedStreamReader::arFound;
  }
}

// ---------------------------------------------------------------------------------------------
// Binary values

TExtendedBytes EncodeExtended(long double Value) {
  constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
  constexpr int kMaxBiased = 0x7FFF;
  uint16_t signExp = std::signbit(Value) ? 0x8000 : 0;
  uint64_t significand = 0;
  if (std::isnan(Value)) {
    signExp |= kMaxBiased;
    significand = kIntegerBit | (kIntegerBit >> 1);
  } else if (Value != 0) {
    const long double magnitude = std::fabs(Value);
    int exponent = 0;
    // magnitude = fraction * 2^exponent, which is 1.x * 2^(exponent-1), so the x87 biased exponent
    // is exponent - 1 + 16383.
    const long double fraction = std::frexp(magnitude, &exponent);  // in [0.5, 1)
    int biased = exponent + 16382;
    // Normal numbers keep the fraction scaled to 64 bits, for example 1.0 gives 0.5 * 2^64 = 2^63,
    // the integer bit alone. Denormals (biased < 1) are scaled by 2^16445 so that the significand
    // is read with exponent field 0, matching DecodeExtended.
    long double scaled = biased >= 1 ? std::ldexp(fraction, 64) : std::ldexp(magnitude, 16445);
    // Exact where long double has at most 64 significand bits; rounds where it has more.
    scaled = std::nearbyint(scaled);
    // Rounding can carry to 2^64; renormalising to 2^63 moves the carry into the exponent.
    if (biased >= 1 && scaled >= 0x1p64L) {
      scaled = 0x1p63L;
      ++biased;
    }
    // Infinity and exponents past the 15-bit field both get the infinity pattern, the integer bit
    // alone with the exponent at 7FFF.
    if (std::isinf(Value) || biased >= kMaxBiased) {
      signExp |= kMaxBiased;
      significand = kIntegerBit;
    } else {
      significand = static_cast<uint64_t>(scaled);
      // A denormal that rounded up to the integer bit is the smallest normal number.
      if (biased < 1) biased = (significand & kIntegerBit) ? 1 : 0;
      signExp |= static_cast<uint16_t>(biased);
    }
  }
  TExtendedBytes bytes;
  StoreLittleEndian(bytes.data(), significand);
  StoreLittleEndian(bytes.data() + 8, signExp);
  return bytes;
}

long double DecodeExtended(const TExtendedBytes& Bytes) {
  constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
  const uint64_t significand = LoadLittleEndian<uint64_t>(Bytes.data());
  const uint16_t signExp = LoadLittleEndian<uint16_t>(Bytes.data() + 8);
  const int biased = signExp & 0x7FFF;
  long double magnitude = 0;
  if (biased == 0x7FFF) {
    // Only the integer bit alone at exponent 7FFF reads as infinity; any other significand there
    // reads as NaN.
    magnitude = significand == kIntegerBit ? HUGE_VALL : NAN;
  } else if (biased == 0) {
    magnitude = std::ldexp(static_cast<long double>(significand), -16445);
  } else if ((significand & kIntegerBit) == 0) {
    magnitude = NAN;
  } else {
    // The significand is an integer with 63 fraction bits, hence the extra -63. Example: 2^63 with
    // biased 16383 gives 1.0.
    magnitude = std::ldexp(static_cast<long double>(significand), biased - 16383 - 63);
  }
  return (signExp & 0x8000) ? -magnitude : magnitude;
}

void TStreamImage<double>::Put(double Value, uint8_t* Out) {
  const TExtendedBytes image = EncodeExtended(Value);
  std::copy(image.begin(), image.end(), Out);
}

double TStreamImage<double>::Get(const uint8_t* In) {
  return static_cast<double>(DecodeExtended(ExtendedBytesAt(In)));
}

std::optional<int> TStreamImage<double>::Index(const uint8_t* In) {
  // nearbyint uses the current rounding mode. A NaN fails both comparisons below and gives
  // nullopt.
  const long double index = std::nearbyint(DecodeExtended(ExtendedBytesAt(In)));
  if (!(index >= INT_MIN && index <= INT_MAX)) return std::nullopt;
  return static_cast<int>(index);
}

void WriteLongintToStream(TStream& Stream, int32_t Value) {
  WriteLittleEndian(Stream, Value);
}

void WriteSingleToStream(TStream& Stream, float Value) {
  WriteLittleEndian(Stream, Value);
}

void WriteDoubleToStream(TStream& Stream, double Value) {
  WriteLittleEndian(Stream, Value);
}

void WriteExtendedToStream(TStream& Stream, long double Value) {
  const TExtendedBytes bytes = EncodeExtended(Value);
  Stream.WriteBuffer(bytes.data(), bytes.size());
}

void WriteByteToStream(TStream& Stream, uint8_t Value) {
  Stream.WriteBuffer(&Value, 1);
}

int32_t ReadLongintFromStream(TStream& Stream, bool& IOError) {
  return ReadLittleEndian<int32_t>(Stream, IOError);
}

long double ReadSingleFromStream(TStream& Stream, bool& IOError) {
  // The float is widened to long double on return, which is exact.
  return ReadLittleEndian<float>(Stream, IOError);
}

long double ReadDoubleFromStream(TStream& Stream, bool& IOError) {
  return ReadLittleEndian<double>(Stream, IOError);
}

long double ReadExtendedFromStream(TStream& Stream, bool& IOError) {
  TExtendedBytes bytes;
  IOError = !ReadExactly(Stream, bytes);
  return IOError ? 0 : DecodeExtended(bytes);
}

uint8_t ReadByteFromStream(TStream& Stream, bool& IOError) {
  return ReadLittleEndian<uint8_t>(Stream, IOError);
}

// ---------------------------------------------------------------------------------------------
// Text lines

void WriteStringStream(TStream& Stream, std::string_view s) {
  Stream.WriteBuffer(s.data(), static_cast<int64_t>(s.size()));
}

void WriteLnStream(TStream& Stream, std::string_view s) {
  WriteStringStream(Stream, s);
  // The line end is always CR LF, whatever mode the reader later uses.
  WriteStringStream(Stream, "\r\n");
}

std::string ReadLnStream(TStream& Stream, bool& EndOfStream, int Mode) {
  EndOfStream = false;
  TBufferedStreamReader in(Stream);
  std::string line;
  // -1 means no byte before the first window, so in modes 3 and 4 the stream's first byte never
  // ends a line.
  int previous = -1;
  for (std::string_view w = in.Window(); !w.empty(); w = in.Window()) {
    const size_t end = FindLineEnd(w, Mode, previous);
    if (end != std::string_view::npos) {
      line.append(w.data(), end + 1);
      in.Advance(end + 1);
      // In mode 2 "ab" CR LF stops at the CR and returns "ab"; the LF stays in the stream and the
      // next call returns an empty line.
      RemoveTrailingLineEndByte(line);
      RemoveTrailingLineEndByte(line);
      return line;
    }
    line.append(w);
    previous = static_cast<unsigned char>(w.back());
    in.Advance(w.size());
  }
  // The unfinished line is returned without any stripping.
  EndOfStream = true;
  return line;
}

int CountLinesInStream(TStream& Stream) {
  TBufferedStreamReader in(Stream);
  int64_t count = 0;
  for (std::string_view w = in.Window(); !w.empty(); w = in.Window()) {
    // Only LF bytes count, so CR-only files count as zero lines.
    count += std::count(w.begin(), w.end(), '\n');
    in.Advance(w.size());
  }
  // The 64-bit count is clamped so that it fits the int result.
  return static_cast<int>(std::min<int64_t>(count, INT_MAX));
}

std::string TMixedFStream::ReadLn(int EOLMode) {
  TBufferedStreamReader in(*this);
  std::string line;
  int previous = -1;
  for (std::string_view w = in.Window(); !w.empty(); w = in.Window()) {
    const size_t end = FindLineEnd(w, EOLMode, previous);
    // The line-ending byte itself is excluded; in mode 4 the CR before it is dropped by the
    // control filter anyway.
    const std::string_view part = w.substr(0, end == std::string_view::npos ? w.size() : end);
    for (const char c : part)
      if (static_cast<unsigned char>(c) >= 32 || c == '\t') line += c;
    if (end != std::string_view::npos) {
      in.Advance(end + 1);
      break;
    }
    previous = static_cast<unsigned char>(w.back());
    in.Advance(w.size());
  }
  return line;
}

bool TMixedFStream::Eos() {
  // Compares the raw stream position, so it is meaningful only between the calls here, each of
  // which has already put back its buffered bytes.
  return Position() >= Size();
}

// ---------------------------------------------------------------------------------------------
// Scanning

bool FindInStream(TStream& Stream, uint8_t b) {
  TBufferedStreamReader in(Stream);
  return in.SkipPast(static_cast<char>(b));
}

int ScanStreamDecimal(TStream& Stream, bool& Overflow) {
  TBufferedStreamReader in(Stream);
  // ScanDecimalFrom consumes one byte past the digits with Get. The destructor only returns bytes
  // not taken, so that byte stays consumed.
  return ScanDecimalFrom(in, Overflow);
}

int ScanStreamDecimal(TStream& Stream) {
  bool overflow = false;
  return ScanStreamDecimal(Stream, overflow);
}

TFPNumScanner::TFPNumScanner(bool AllowExp, int DecPChar)
    : FAllowExp(AllowExp), FClasses(ClassTable(DecPChar)) {}

const TFPNumScanner::TClassTable& TFPNumScanner::ClassTable(int DecPChar) {
  // One table per choice of separators: none, '.', ',', both.
  static const std::array<TClassTable, 4> tables = [] {
    std::array<TClassTable, 4> result;
    for (int choice = 0; choice < 4; ++choice) {
      TClassTable& table = result[choice];
      table.fill(ccOther);
      for (char c = '0'; c <= '9'; ++c) table[static_cast<uint8_t>(c)] = ccDigit;
      table['+'] = table['-'] = ccSign;
      table['E'] = table['e'] = ccExp;
      table[' '] = table['\t'] = table['\r'] = table['\n'] = ccSpace;
      if (choice & 1) table['.'] = ccSeparator;
      if (choice & 2) table[','] = ccSeparator;
    }
    return result;
  }();
  // Any DecPChar outside 1..3 selects table 0, where neither '.' nor ',' is a separator.
  return tables[DecPChar >= 1 && DecPChar <= 3 ? DecPChar : 0];
}

double TFPNumScanner::Value() const {
  double value = 0;
  bool overflow = false;
  // Only a completed scan (state 9) converts. The conversion's result flag and Overflow are not
  // needed, since saturation already sets value.
  if (FState == 9) DecimalTextToDouble(Text(), value, overflow);
  return value;
}

bool DecimalTextToDouble(std::string_view Text, double& Value, bool& Overflow) {
  Overflow = false;
  // A leading '+' is removed because from_chars does not accept it.
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  // from_chars also reads "inf" and "nan"; a number starts with a digit or the point.
  const std::string_view unsigned_ = Text.substr(!Text.empty() && Text.front() == '-');
  if (unsigned_.empty() || !(unsigned_.front() == '.' || IsAsciiDigit(unsigned_.front())))
    return false;
  const char* end = Text.data() + Text.size();
  double value = 0;
  const auto [stop, error] = std::from_chars(Text.data(), end, value);
  // Any unconverted tail, such as "1.5x", rejects the whole text.
  if (stop != end) return false;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves value untouched on a range error, so the magnitude decides. Example:
    // "1e400" has magnitude 400 and gives DBL_MAX; "1e-400" gives 0.
    Overflow = DecimalMagnitude(Text) >= 0;
    value = Overflow ? DBL_MAX : 0.0;
    if (Text.front() == '-') value = -value;
  } else if (error != std::errc()) {
    return false;
  }
  Value = value;
  return true;
}

double ScanStreamFPNum(TStream& Stream, bool AllowExp, int DecPChar) {
  TBufferedStreamReader in(Stream);
  TFPNumScanner scanner(AllowExp, DecPChar);
  // Feeding stops at the byte that completes or fails the scan. That byte was taken with Get and
  // stays consumed, and at the end -1 is fed.
  while (scanner.Feed(in.Get())) {
  }
  return scanner.Value();
}

std::string ReadStreamUntil(TStream& Stream, std::string_view Delim, int& Status) {
  Status = 0;
  // An empty Delim gives Status 0 and an empty result without moving the stream.
  if (Delim.empty()) return {};
  // The pattern is lower-cased once, and folded is kept the same length as text, so match
  // positions in folded index text directly.
  const std::string pattern = AsciiLowerCase(Delim);
  const int64_t start = Stream.Position();
  TBufferedStreamReader in(Stream);
  std::string text;
  std::string folded;  // text, lower-cased
  for (std::string_view w = in.Window(); !w.empty(); w = in.Window()) {
    // Only the new bytes and the last len(Delim) - 1 bytes before them can hold a new match.
    const size_t old = text.size();
    // Example: with a 4-byte Delim and 10 bytes already held, the search starts at 7.
    const size_t from = old - std::min(old, pattern.size() - 1);
    text.append(w);
    folded.resize(text.size());
    std::transform(w.begin(), w.end(), folded.begin() + static_cast<ptrdiff_t>(old), AsciiToLower);
    const size_t at = folded.find(pattern, from);
    if (at != std::string::npos) {
      const size_t end = at + pattern.size();
      // Every earlier window was searched without a match, so the match ends inside this window.
      // Only the bytes through Delim are taken, and the destructor returns the rest.
      in.Advance(end - old);
      text.resize(end);
      return text;
    }
    in.Advance(w.size());
  }
  // Release comes before SetPosition; afterwards the destructor's own Release finds nothing to
  // seek back over.
  in.Release();
  Stream.SetPosition(start);
  Status = -1;
  return {};
}

std::string StreamAsByteString(TStream& Stream) {
  return ReadRest(Stream);
}

std::string StreamAsString(TStream& Stream) {
  const std::string bytes = ReadRest(Stream);
  std::string text;
  text.reserve(bytes.size());
  // Integer division drops a final odd byte.
  const size_t units = bytes.size() / 2;
  auto unitAt = [&](size_t i) {
    return static_cast<char32_t>(LoadLittleEndian<uint16_t>(bytes.data() + 2 * i));
  };
  for (size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
      // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00), text);
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      // A high surrogate without a following low one, or a low surrogate on its own, becomes
      // U+FFFD, and only that single unit is consumed.
      AppendUtf8(0xFFFD, text);
    } else {
      AppendUtf8(unit, text);
    }
  }
  return text;
}

}  // namespace zeb
