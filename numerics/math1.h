// Elementary mathematics, the lowest layer of the numerical code: number notations (engineering,
// exponent, hexadecimal, octal, binary, Roman, degrees) and the bit images of floating-point
// numbers; the number scanners and validity tests that input fields and file readers use;
// 1-2-5 rounding and axis scaling; angles, small geometric predicates and elementary functions
// with error reporting; integer, bit and prime helpers; table interpolation; sorting, sorted
// insertion and selection; three random generators; value exchange and byte-order reversal; and
// TKahanSum for compensated summation.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/zebbase.h"
#include "platform/component.h"
#include "platform/datetime.h"
#include "platform/point.h"

namespace zeb {

class EZEBMath1Error : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

// ---------------------------------------------------------------------------------------------
// Number formatting, bit images and angle notation
// ---------------------------------------------------------------------------------------------

// Exactly NDig decimal digits of |Value| (leading zeros, higher digits dropped; NDig 0 counts
// as 1), with '-' in front of a negative Value: Decimal(-42, 4) is "-0042".
std::string Decimal(int Value, uint8_t NDig);
// The lowest NDig digits of Value taken as an unsigned 32-bit image, upper case, with leading
// zeros. NDig is limited to 8 (Hex), 11 (Octal) and 32 (Bin); 0 counts as 1: Hex(-1, 4) is
// "FFFF", Hex(255, 0) is "F".
std::string Hex(int Value, uint8_t NDig);
std::string Octal(int Value, uint8_t NDig);
std::string Bin(int Value, uint8_t NDig);
// The Roman numeral of 0 < Value < 30000, built greedily from M CM D CD C XC L XL X IX V IV I
// (4000 and more start with repeated 'M'); "" for other values.
std::string Roman(int Value);
// strff(x, Width, Decimals): the fixed layout, or for Decimals = -2 the scientific layout of
// Width characters with a two-digit exponent (all '*' when the exponent needs more digits).
std::string strf(double x, int Width, int Decimals);
// Engineering notation: x scaled by 10^(3g) (g = floor(log10|x| / 3), limited to -6..4) with
// the prefix letter a f p n u m k M G T of 10^(3g). Digits (limited to -9..9) asks for
// |Digits| significant digits (at least the integer part, one for |Digits| <= 1). For
// Digits >= -1 the letter is appended ("12.0u"); for Digits <= -2 it replaces the decimal point
// ("4k7"), or is appended when there is none. Zero is strff(0, 1, decimals).
std::string EEngStr(double x, int Digits);
// Exponent notation with the mantissa 0.ddd: sign character (blank or '-'), "0.", Digits
// (limited to 2..15) significant digits correctly rounded, 'E', exponent sign and the exponent
// with at least two digits (three where it needs them: " 0.10E+100"), right-aligned in
// TotalWidth (limited to 8..40) characters; a longer text is not cut. Zero has the exponent 0.
std::string MakeEFormat(double x, int TotalWidth, int Digits);
// Angle text with Decimals (limited to 0..8) decimals in the last field:
//   dfDeg        "12.50°"
//   dfDegMin     "12° 30.5'"       minutes right-aligned in Decimals + 3 characters
//   dfDegMinSec  "12° 30' 15.0\""  whole minutes in 2 characters, seconds in Decimals + 3
//   dfNumeric    "12.50"
// The angle is rounded once, to the last field's decimals (halves to even), and split exactly,
// so a field never shows 60. A negative angle whose whole degrees are 0 is written "-0°". "°" is
// UTF-8. NaN and infinities give "NAN", "INF", "-INF".
std::string DegreeToStr(double x, TDegreeFormat Format, int Decimals);
// The IEEE bit image as 16 (Double), 20 (Extended, the 10-byte format: sign and 15-bit
// exponent, then the 64-bit significand with its explicit integer bit) or 8 (Single) upper-case
// hex digits, most significant byte first: FPNumToHex(1.0) is "3FF0000000000000". The Extended
// image is composed from the value, whatever the layout of long double; a NaN is written as
// the quiet NaN with its sign (its payload is not kept).
std::string FPNumToHex(double x);
std::string FPNumToHex(long double x);
std::string FPNumToHex(float x);
// The value whose bit image s is: exactly 16, 8 or 20 hex digits of either case, most
// significant byte first; no check for NaN or infinity. An Extended image with the exponent
// field 7FFF is an infinity when its 63 fraction bits are 0, else a quiet NaN; any other image
// has the value significand * 2^(exponent - 16446), with exponent 1 for the field 0.
// EZEBError "HexToDouble: invalid hex string \"s\"" (HexToSingle, HexToExtended likewise) for
// another length or a character that is no hex digit.
double HexToDouble(std::string_view s);
float HexToSingle(std::string_view s);
long double HexToExtended(std::string_view s);
// The decimal integer s (optional leading blanks, optional sign, digits, nothing after them) if
// it lies within the range of int; Default for an empty text, any other text and out-of-range
// values.
int StrToIntDefault(std::string_view s, int Default);
// Binary-reflected Gray code: w xor (w shr 1).
uint16_t GrayCode(uint16_t w);
// Rewrites an angle given in InFormat into OutFormat (dfDeg, dfDegMin, dfDegMinSec; any
// combination with dfNumeric leaves the values alone). Fields that OutFormat does not use
// become 0. The sign of an angle is that of Deg (-0 included); Min and Sec count towards its
// magnitude, so -10 deg 30 min is -10.5 degrees. EZEBMath1Error
// "ConvertDegrees: invalid range of minutes" (or "... of seconds") unless 0 <= Min <= 60 and
// 0 <= Sec <= 60 (NaN included).
void ConvertDegrees(double& Deg, double& Min, double& Sec, TDegreeFormat InFormat,
                    TDegreeFormat OutFormat);
// Snaps an angle to the grid 1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360: whole degrees for
// angles of at least one degree (at most 360 rounding up, at least 1 rounding down), otherwise
// whole minutes or seconds from the first nine grid values (rounding up to 60 carries into the
// next unit). Min and Sec are limited to 59 first; any negative field gives 0, 0, 0.
void RoundDegrees(int& Deg, int& Min, int& Sec, bool RoundUp);

// ---------------------------------------------------------------------------------------------
// Number scanning and validation
// ---------------------------------------------------------------------------------------------

// The scanners read Instring from the 1-based position CurPos and leave CurPos on the first
// character they did not consume (Length + 1 at the end). A CurPos outside 1 .. Length + 1 is
// first moved to the nearer end of that range, so no scanner reads outside Instring. Leading
// blanks are skipped only while CurPos is below the length of Instring: a blank in the last
// position is not skipped.

// A signed decimal integer: one '-' or '+' (consumed even when no digit follows), then the
// digits up to the first other character. No digits give 0. A value beyond the range of int
// is not wrapped: the digits are all consumed and the result saturates at INT_MIN or INT_MAX;
// the overload with Overflow tells whether that happened. "-2147483648" is exact.
int ScanDecimal(std::string_view Instring, int& CurPos);
int ScanDecimal(std::string_view Instring, int& CurPos, bool& Overflow);
// Unsigned hexadecimal (0-9, A-F, a-f; a '$' is skipped in position 1 only), octal and binary
// digits, read as a 32-bit image: value * base + digit modulo 2^32, returned as the int with
// that bit pattern, so "FFFFFFFF" is -1 and "80000000" is INT_MIN. Digits beyond 32 bits keep
// only the low 32 bits; the overloads with Overflow tell whether any bit was lost.
int ScanHex(std::string_view Instring, int& CurPos);
int ScanHex(std::string_view Instring, int& CurPos, bool& Overflow);
int ScanOctal(std::string_view Instring, int& CurPos);
int ScanOctal(std::string_view Instring, int& CurPos, bool& Overflow);
int ScanBin(std::string_view Instring, int& CurPos);
int ScanBin(std::string_view Instring, int& CurPos, bool& Overflow);
// A floating-point number: leading blanks, a sign, digits, a decimal separator (DecPSepMode 1
// accepts '.', 2 ',', 3 either, any other value none), fraction digits and, when ExpAllowed,
// 'E' or 'e' with an optional sign and exponent digits. The number ends at the first character
// that cannot continue it, and CurPos stays on that character. A character that breaks the
// number gives 0: a second separator; a blank, separator, 'E' or second sign right after the
// exponent letter or its sign; a sign alone; a text that does not start with a number. Only
// the exponent digits whose value so far stays at most 4200 count (1E5000 reads as 1E500);
// later ones are consumed and dropped. A mantissa without digits ("." or "-.E5") is 0. The
// result is correctly rounded; beyond the range of double it saturates at +-DBL_MAX, so every
// finite double, the largest included, reads back as itself.
// Examples, ExpAllowed: "  -12,5e3x" with DecPSepMode 3 gives -12500 and CurPos 10 (the 'x');
// with DecPSepMode 1 it gives -12 and CurPos 6 (the comma).
double ScanFPNum(std::string_view Instring, bool ExpAllowed, int DecPSepMode, int& CurPos);
// An angle in the notations of DegreeToStr:
//   angle  = [sign] field [ separator field [ separator field ] ]
//   field  = number [mark]      number = digits [ decimal digits ] | decimal digits
// The fields are degrees, minutes and seconds; their marks are "°" (UTF-8, or the single byte
// B0 of Latin-1 text), 'd' or 'D' for degrees, "'" or "′" for minutes, '"', "''" or "″" for
// seconds. A next field follows only a whole number, after its mark and/or blanks; it is taken
// when a digit comes next. Blanks may precede the sign and the minute and second fields; none
// may stand between a number and its mark. The decimal separator is '.', with AcceptComma
// ',' as well. Minutes and seconds must lie in [0, 60). The result is the signed angle in
// degrees; Format receives the notation read: dfDeg (one field with its mark), dfNumeric (one
// field without mark), dfDegMin (two fields) or dfDegMinSec (three). When no angle can be read
// (no number, a number with two separators, minutes or seconds out of range), the result is 0,
// Format is -1 and CurPos stays.
double ScanDegrees(std::string_view Instring, int& CurPos, bool AcceptComma, int& Format);
// A date and/or time laid out by Pattern, in the specifiers of FormatDateTime (case does not
// matter):
//   d m h n s     1 or 2 digits        dd mm hh nn ss   exactly 2 digits
//   yy            2 digits (00-49 are 2000-2049, 50-99 are 1950-1999)      yyyy  4 digits
//   z zz zzz      1-3, 2-3, 3 digits of milliseconds
//   mmm mmmm      short / long month name      ddd dddd   short / long day name
//   m mm right after h or hh are minutes; am/pm, a/p and ampm (TimeAMString/TimePMString of
//   FormatSettings()) read the half of a 12-hour clock (hours 1-12)
//   ddddd dddddd t tt c   the ShortDateFormat, LongDateFormat, ShortTimeFormat,
//   LongTimeFormat of FormatSettings(); c (also an empty Pattern) is the short date, optionally
//   followed by blanks and the long time
//   / :           the DateSeparator and TimeSeparator of FormatSettings()
//   'text' "text" the text itself; a blank matches one or more blanks; any other character
//                 matches itself (letters in either case).
// Names come from the language tables of Language (MonthShort, MonthLong, WeekDayShort,
// WeekDayLong); lgUnknown takes the names of FormatSettings(). They match without regard to
// the case of ASCII and Latin-1 letters. Leading blanks of Instring are skipped. A date needs
// year and month (a missing day is 1); a missing time field is 0. The result is the date plus
// the time of day (the time alone when Pattern reads no date). The text is rejected when it
// does not follow Pattern, when a field is out of range (February 30, hour 24, minute 60, hour
// 0 with am/pm), when a day name does not match the date, or when the date lies outside
// 0001-01-01 .. 9999-12-31. Valid tells the outcome; on failure the result is 0 and CurPos
// stays. Examples: "12-Mar-2024 14:05:09" with "dd-mmm-yyyy hh:nn:ss"; "Tuesday, 12 March
// 2024" with "dddd, d mmmm yyyy"; "2024-03-12 14:05" with "yyyy-mm-dd hh:nn".
TDateTime ScanDateTime(std::string_view Instring, std::string_view Pattern, TLanguage Language,
                       int& CurPos, bool& Valid);
// The same without the flag: 0 and CurPos unchanged on failure.
TDateTime ScanDateTime(std::string_view Instring, std::string_view Pattern, TLanguage Language,
                       int& CurPos);

// The validity tests look at s from its first character and never raise.
// A signed decimal integer within the range of int: an optional '+' or '-' (not alone), then
// digits only. ScanDecimal reads such a text whole, without overflow, to its value.
bool IsValidDecInt(std::string_view s);
// Non-empty and only digits of the base (hexadecimal in either case; no '$', sign or blank).
bool IsValidHex(std::string_view s);
bool IsValidOct(std::string_view s);
bool IsValidBin(std::string_view s);
// A fixed-point number or a prefix of one: [sign] digits [separator digits], where a sign
// alone, a separator alone and digits ending in the separator count as well; no blanks, no
// exponent. dsSystem stands for dsDot or dsComma as DecimalSeparator() is '.' or not.
bool IsValidFPNum(std::string_view s, TDecPSep DecPSep);
// The machine of ScanFPNum, run from position 1, ends without breaking (dsDot, dsComma, dsBoth
// are the modes 1, 2, 3; dsSystem as above), and the exponent digits never exceed 4200.
// Characters after the number are not examined: "1E", "1E+", "." and "12 ab" are valid, a
// sign alone and "1E 5" are not.
bool IsValidDouble(std::string_view s, bool ExpAllowed, TDecPSep DecPSep);

// ---------------------------------------------------------------------------------------------
// Rounding, axis scaling, angles, geometry and elementary functions
// ---------------------------------------------------------------------------------------------

// Ceiling and floor of x as an Integer. A NaN or a value outside the Integer range raises
// EInvalidOp (the conversion has no valid result).
int32_t IntPos(double x);
int32_t IntNeg(double x);

// x rounded to the nearest value ±{1, 2, 5, 10}·10^k; RoundPos125 rounds toward +infinity,
// RoundNeg125 toward -infinity. 0, NaN and infinities are returned unchanged.
double Round125(double x);
double RoundPos125(double x);
double RoundNeg125(double x);

// x rounded to an integer (halves to even) and clamped: min(max(Round(x), Lo), Hi). A NaN raises
// EInvalidOp.
int64_t RoundLimit(double x, int64_t Lo, int64_t Hi);

// Tick layout of a linear axis: a tick distance of 1, 2 or 5 times a power of ten (negative for
// a falling range), the first tick at or just behind RangeLo and the number of sub-intervals
// between two ticks. NTicks = 0 asks for unit ticks. Returns false, with the layout of an empty
// range (FirstTick = RangeLo, TickDist = 0, NrSubTicks = 1), when no layout exists: a negative
// NTicks, a bound that is NaN or infinite, or a range whose tick distance is not a finite,
// non-zero number. The first tick is found within a bounded number of steps even when the tick
// distance lies below the resolution of the bounds.
bool CalcScalePars(int32_t NTicks, long double RangeLo, long double RangeHi, long double& FirstTick,
                   long double& TickDist, uint16_t& NrSubTicks);

// Lower edge e = Ref + BinWidth·Floor((x - Ref)/BinWidth) of the histogram bin holding x;
// Offset := x - e. BinWidth = 0 raises EZeroDivide.
double HistoBinRef(double x, double Ref, double BinWidth, double& Offset);

// Angle of the vector (dx, dy) from the positive x axis, counter-clockwise, in [0, 2π];
// dx = 0 gives π/2 for dy > 0 and 3π/2 for dy <= 0 (so also for the null vector).
double AngleToXAxis(double dx, double dy);
// x reduced to [-π, π] and to [-180, 180].
double CanonicalAngleRadians(double x);
double CanonicalAngleDegrees(double x);

// Real remainder y·Frac(x/y), with the sign of x; y = 0 raises EZeroDivide.
double modr(double x, double y);
// -1 for x < 0, else 1 (also for 0).
int32_t Signum(double x);

// Decimal and binary logarithm; x <= 0 raises EInvalidOp "logarithm: invalid argument".
double lg(double x);
double ld(double x);

// Hyperbolic functions, accurate to the last bit or so over the whole range (no cancellation
// near 0, no intermediate overflow for large |x|).
double sinh(double x);
double cosh(double x);
double tgh(double x);

// Tangent and cotangent. At a pole the result overflows and EOverflow ("tangens overflow",
// "cotangens overflow") is raised. Since no double hits a pole exactly, the argument counts as a
// pole when it is the double nearest to one, i.e. when the denominator (cos x for tg, sin x for
// cot) is not larger than half an ulp of x; beyond 2^52, where doubles no longer resolve the
// period, only a quotient that is not finite counts.
double tg(double x);
double cot(double x);

// n! for 0 <= n <= 1000 as the exact product rounded to long double (the rounding error of the
// partial products is carried along). n < 0 and n > 1000 raise EZEBMath1Error.
long double Factorial(int32_t n);

// Product of all integers from min(a,b) to max(a,b): 0 when the lower bound is 0, -2 when it is
// negative, -1 when the product exceeds the Int64 range.
int64_t ProductConsecInts(int32_t a, int32_t b);

// Σ Coeffs[i]·x^i and Σ Coeffs[i]·(x - Center)^i for i = 0..Order; an Order outside
// 0..size-1 raises EZEBMath1Error.
double Polynomial(std::span<const double> Coeffs, int32_t Order, double x);
double CenteredPolynomial(std::span<const double> Coeffs, int32_t Order, double Center, double x);

// Limit·tanh(Slope·(x - Center)/Limit): saturates at ±Limit with slope Slope at Center.
// Limit = 0 raises EZeroDivide.
double Squash(double x, double Center, double Slope, double Limit);

double EuclideanDistance(TPointDouble P1, TPointDouble P2);
double EuclideanDistance(double x1, double y1, double x2, double y2);

// Sign of the cross product (P1 - P0)×(P2 - P0): 1 counter-clockwise, -1 clockwise,
// 0 collinear.
int32_t CcwTriangle(TPointDouble P0, TPointDouble P1, TPointDouble P2);
// True if the segments A1A2 and B1B2 intersect or touch. Four collinear end points always count
// as intersecting, even when the two segments lie apart on their common line.
bool SegmentsIntersect(TPointDouble A1, TPointDouble A2, TPointDouble B1, TPointDouble B2);
// Distance of P from the segment AB (from A when A = B).
double DistanceToSegment(TPointDouble P, TPointDouble A, TPointDouble B);

// Distance in whole pixels of P from the rectangle R (0 inside or on the border; corner
// distances are rounded to the nearest integer).
int32_t DistFromRect(TPoint P, TRect R);
// Distance of P from the axis-parallel ellipse with centre (Cx, Cy) and the semi-axes
// |HalfAxisX|, |HalfAxisY|; Nearest receives the closest point of the ellipse. A zero semi-axis
// makes the ellipse the segment along the other axis.
double DistFromEllipse(TPointDouble P, double Cx, double Cy, double HalfAxisX, double HalfAxisY,
                       TPointDouble& Nearest);

// True if x lies between b1 and b2 inclusive (either order), widened by Tol on both sides.
bool WithinBounds(double x, double b1, double b2);
bool WithinBounds(double x, double b1, double b2, double Tol);
// x clamped into [min(b1,b2), max(b1,b2)].
double ConfineValue(double x, double b1, double b2);
float ConfineValue(float x, float b1, float b2);
int32_t ConfineValue(int32_t x, int32_t b1, int32_t b2);

// True if P lies inside R or on its border; R may have Left > Right or Top > Bottom.
bool WithinRect(TPointDouble P, const TRectDouble& R);
// Moves P onto the nearest point of R (normalised as above); true if P was changed.
bool ConfinePointToRect(TPointDouble& P, const TRectDouble& R);

// Bilinear interpolation: a = Z1 + (Z3 - Z1)·Ry, b = Z2 + (Z4 - Z2)·Ry, result a + (b - a)·Rx.
double InterpolZofXYRect(double Z1, double Z2, double Z3, double Z4, double Ry, double Rx);

// ---------------------------------------------------------------------------------------------
// Integer and bit helpers, interpolation, exchange and byte order
// ---------------------------------------------------------------------------------------------

// (n and (n - 1)) = 0, so true also for 0.
bool CheckPowerOfTwo(uint32_t n);
// b with its 8 bits in reverse order (1 -> 128, 3 -> 192).
uint8_t BitReversal(uint8_t b);
// Number of set bits, 0..8.
int32_t CountBits(uint8_t b);
// 1 shl n for 0 <= n <= 7 (DecodeBit) or 0 <= n <= 31 (DecodeLong), else 0.
uint8_t DecodeBit(int32_t n);
uint32_t DecodeLong(int32_t n);
// Index (0..31) of the lowest set bit of n; 31 when n = 0.
int32_t EncodeLong(int32_t n);

// The i-th prime for 1 <= i <= 4792 (2, 3, 5 ... 46337, the largest prime below the square root
// of 2^31), else 0.
int32_t ListOfPrimes(int32_t i);
inline constexpr int32_t NumberOfListedPrimes = 4792;
// True if n is a prime number; false for 0, 1 and all negative numbers.
bool IsPrime(int32_t n);
// Prime factors of n in ascending order with repetition; empty for n < 2.
void FindPrimeFactors(int32_t n, TIntArray& Factors);
// Reduces Num/Den to lowest terms by their greatest common divisor, keeping both signs; leaves
// them unchanged when |Num| or |Den| is below 2.
void CancelFraction(int32_t& Num, int32_t& Den);

// Piecewise-linear y(x) from pivot points: Table[0] holds the strictly monotonic abscissae
// (ascending or descending), Table[1] the ordinates. At or beyond an end pivot the result is the
// extrapolation of the end segment when Extrapolate is true, else 0 (also exactly at an end
// pivot). Raises EZEBMath1Error unless there are exactly 2 columns of equal length with at least
// 2 rows.
double InterpolXYTable(double x, const TDouble2DArray& Table, bool Extrapolate);
// Piecewise-linear value of equidistant samples, Values[0] at FirstX and Values[n-1] at LastX
// (FirstX may be greater than LastX); extrapolated linearly outside. Raises EZEBMath1Error for
// fewer than 2 values or FirstX = LastX.
double InterpolTable(double x, double FirstX, double LastX, std::span<const double> Values);
double InterpolTable(double x, double FirstX, double LastX, std::span<const int32_t> Values);

// ExChange swaps the scalar and string types the suite's arrays hold; other types use std::swap.
template <class T>
concept ExchangeableValue =
    std::same_as<T, int32_t> || std::same_as<T, uint8_t> || std::same_as<T, float> ||
    std::same_as<T, double> || std::same_as<T, long double> || std::same_as<T, std::string> ||
    std::same_as<T, bool> || std::same_as<T, char16_t> || std::same_as<T, uint16_t> ||
    std::same_as<T, int8_t> || std::same_as<T, uint32_t> || std::same_as<T, int64_t>;

template <ExchangeableValue T>
void ExChange(T& a, T& b) noexcept {
  std::swap(a, b);
}

// Swaps the n bytes at p with the n bytes at q (the two blocks must not overlap).
void ExChange(void* p, void* q, uint16_t n);

// The value with its bytes in reverse order.
double ConvertEndian(double x);
float ConvertEndian(float x);
uint16_t ConvertEndian(uint16_t x);
int32_t ConvertEndian(int32_t x);

// ---------------------------------------------------------------------------------------------
// Sorting, sorted insertion and selection
// ---------------------------------------------------------------------------------------------

// Sorts Arr in place by comb sort (not stable; the gap starts at the count and shrinks by the
// factor 1.3 per pass, down to 1, until a pass of gap 1 makes no exchange). After every pass
// ProcStat grows by 1 and MathFeedBackProc, if assigned, is called with it. A NaN never counts as
// out of order: the sort ends, but numbers it separates need not end up in order.
void SortArray(std::span<double> Arr, bool Ascending);
void SortArray(std::span<float> Arr, bool Ascending);
void SortArray(std::span<int> Arr, bool Ascending);
// The same on LengArr elements at Arr of the kind ArrayType: rnum and dnum are doubles, snum
// floats, inum and lnum 32-bit integers; Bool and strg, a null Arr and LengArr < 2 leave it alone.
void SortArray(void* Arr, int LengArr, TVarKind ArrayType, bool Ascending);

// Inserts Value into the sorted Arr, a list of fixed length whose last element is dropped.
// Ascending: i is the first position with Arr[i] >= Value, or the last position; Value is
// inserted at i when Arr[i] >= Value and (AllowDuplicates or Arr[i] != Value). Descending
// mirrors it (Arr[i] <= Value). Returns i, or -1 when nothing was inserted (also for an empty
// Arr and a NaN Value).
int SortIntoArray(std::span<double> Arr, double Value, bool Ascending, bool AllowDuplicates);
int SortIntoArray(std::span<float> Arr, float Value, bool Ascending, bool AllowDuplicates);
int SortIntoArray(std::span<int> Arr, int Value, bool Ascending, bool AllowDuplicates);
// The same on LengArr elements at Arr of the kind ArrayType (see SortArray); NewValue points at
// one element of that kind. Returns the 1-based position, or 0 when nothing was inserted (also
// for Bool, strg and null pointers).
int SortIntoArray(void* Arr, int LengArr, TVarKind ArrayType, const void* NewValue, bool Ascending,
                  bool AllowDuplicates);

// Moves Arr[Index .. size-2] up one place, losing the last element, and stores Value at Index
// (0-based); nothing when Index lies outside Arr.
void InsertIntoArray(std::span<double> Arr, double Value, int Index);
void InsertIntoArray(std::span<float> Arr, float Value, int Index);
void InsertIntoArray(std::span<int> Arr, int Value, int Index);
// The same on LengArr elements at Arr of the kind ArrayType, Index 1-based (1 .. LengArr);
// NewValue points at one element of that kind.
void InsertIntoArray(void* Arr, int LengArr, TVarKind ArrayType, const void* NewValue, int Index);

// The value that position K would hold if Data[First .. Last] were sorted ascending, NaNs
// counting as larger than every number. Data[First .. Last] is reordered so that Data[K] holds
// that value, no element before it is larger and no element after it smaller. Returns 0 and
// leaves Data alone when Last < First, when First or Last lie outside Data or when K lies
// outside First .. Last. Linear time on every input: pivots are medians of elements drawn by a
// private generator (the platform generator is not touched); a pivot equal to a value known to
// bound its range splits off all copies of that value in one pass, so many equal keys cost no
// more than few; and after a step that splits its range badly the next pivot is a median of
// medians.
double QuickSelect(std::span<double> Data, int K, int First, int Last);

// Exchanges a and b when they are out of order: Ascending when a >= b (also when equal),
// descending when a < b. Returns whether they were exchanged.
bool SortSwap(double& a, double& b, bool Ascending);

// ---------------------------------------------------------------------------------------------
// Random numbers and compensated summation
// ---------------------------------------------------------------------------------------------

// True with probability p: one draw u of the platform generator (platform/random.h), true when
// u < p, so always for p >= 1 and never for p <= 0 or NaN.
bool BRandom(double p);

// A Cauchy-distributed value tan((u - 0.5)·pi)·Scale + Location, u drawn from the platform
// generator.
double CRandom(double Location, double Scale);

// A standard normal value by the polar method on the platform generator. Values come in pairs:
// the second of a pair is kept for the next call, which then draws nothing.
double GRandom();

// A uniform value in [0, 1) from three combined multiplicative congruential generators
// (multipliers 1187, 983, 1283 modulo the primes 1001003, 990923, 1400423). A non-zero Seed
// restarts them: a = Seed mod 990923 (sign of Seed), states |a|, |a xor (a shl 8)| mod 990923
// and |a xor (a shl 16)| mod 990923, the shifts wrapping in 32 bits. A state of 0 would stay 0
// for ever, so it is replaced by 495461; the same holds for the states drawn from the platform
// generator when the library is loaded.
double LongRand(int Seed);

// Compensated (Kahan) summation: Add keeps the rounding error of every addition in a private
// compensation and feeds it back into the next one.
class TKahanSum : public TComponent {
 public:
  explicit TKahanSum(TComponent* AOwner);

  // Sum and compensation back to 0.
  void Reset();
  void Add(double ANumber);

  double Sum = 0;  // the compensated sum so far

 private:
  double cps = 0;  // the running compensation
};

}  // namespace zeb
