// Free routines on strings: fixed-width number formatting (whose exact layouts are part of every
// file format of the suite), list and Boolean texts, searching and counting, editing, splitting
// into words, fields and lines, and a byte-substitution scrambler.
//
// Strings hold bytes (UTF-8 where text is not plain ASCII). Positions are 1-based byte positions,
// 0 means "not found". A blank is the character 32 only. Case-insensitive comparisons fold the
// ASCII letters only, except where a routine says it is Unicode-aware. No routine modifies its
// arguments and none raises on bad input: empty or short strings, missing substrings and
// out-of-range positions give the empty string, 0 or false.
#pragma once

#include <bitset>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zebbase.h"
#include "platform/variant.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Number formatting
//
// Fixed layout (width w, d decimals): the value rounded to d decimals, '-' for negative values,
// '.' before the decimals (none when d = 0), right-aligned with blanks to w characters; a longer
// text is not cut.
// Scientific layout (width W): sign or blank, one digit, '.', W - 9 further mantissa digits, 'E',
// exponent sign and four exponent digits: " 1.23450E+0002" for W = 14. Below W = 10 there is no
// mantissa decimal and no '.' (" 1E+0002").
// Digits are those of the exact binary value, correctly rounded (ties to even: 0.125 with two
// decimals gives "0.12"); '.' whatever the locale. NaN and infinities are written "NAN", "INF",
// "-INF", right-aligned in the width (of the scientific layout where a routine falls back to
// it for values out of its range). |Width| and the decimals are clamped to 1024; negative
// Decimals other than -2 count as 0. The number of digits before the point is judged on the
// number a double stands for, so 1e-6 and 1e23 count as powers of ten.
// ---------------------------------------------------------------------------------------------

// Decimals >= 0: fixed layout of width |Width|. Decimals = -2: shortened scientific layout of
// width |Width| (two exponent digits; all '*' when the exponent needs more). Width < 0 fills
// with zeros instead of blanks.
std::string strff(long double x, int Width, int Decimals);
// As strff, with a '+' in front of non-negative values (over a filling zero: "+03.50"; the digit
// of a zero stays: "+0").
std::string strffForcePlus(long double x, int Width, int Decimals);
// Fixed layout where the value fits the width of its decimals, otherwise strff(x, Width + 6, -2).
std::string FormatData(double x, int Width, int Decimals);
// SigDig (clamped to 1..1024) significant digits in the fixed layout where possible, else
// scientific.
std::string SigDigStr(double x, int Width, int SigDig);
std::string SigDigStr(double x, int Width, int SigDig, bool StripBlanks);
// A compact text with SigDig (2..16) significant digits and no surrounding blanks.
std::string AutoFormatData(double x, int SigDig);
std::string AutoFormatData(double x, int SigDig, bool CommaDec);
// Instring without blanks, shifted right so that its first DecSep stands at position NumPos.
std::string SortableNumericString(std::string_view Instring, char DecSep, int NumPos);
// floor(log10(v)) of the number a finite v > 0 stands for (the one its shortest round-trip
// decimal text names). Exact at every power of ten, unlike a logarithm: 1e-6 gives -6.
int DecimalExponent(double v);

// The scientific layout of width Width (clamped to 0..1024), four exponent digits:
// " 1.23450E+0002" for Width 14. NaN and infinities are "NAN", "INF", "-INF" right-aligned in
// Width. -0 is written with a blank, as 0.
std::string ScientificText(long double x, int Width);

// The words that stand for the doubles no decimal text names.
struct TNonFiniteWords {
  std::string_view NaN, Infinity, MinusInfinity;
};
// The words of strff and of the matrix and vector text forms.
inline constexpr TNonFiniteWords UpperNonFiniteWords{"NAN", "INF", "-INF"};
// The words of std::to_chars for a NaN whose sign bit is clear.
inline constexpr TNonFiniteWords LowerNonFiniteWords{"nan", "inf", "-inf"};

// The shortest decimal text that reads back as exactly x ("0.1", "-0", "1e+22", "5e-324"); the
// sign of a NaN is not written.
std::string ShortestNumberText(double x, const TNonFiniteWords& Words);
// NAN or INF in any case, with an optional sign: the words of both spellings above and of
// to_chars' "-nan". std::nullopt for any other text.
std::optional<double> ParseNonFiniteWord(std::string_view Token);

// A decimal number text split at its exponent: the text before 'e' or 'E' and the value of the
// signed digits behind it (saturated at +-INT_MAX; 0 where digits are missing). Without an
// exponent letter the whole text is the mantissa and the exponent is 0. Splits to_chars output
// ("1.5e+05") and scanned texts ("1.5E5") alike.
struct TMantissaAndExponent {
  std::string_view Mantissa;
  int Exponent;
};
TMantissaAndExponent SplitExponent(std::string_view Text);

// The integer types ParseIntegerToken reads.
template <class T>
concept ParsedInteger = std::same_as<T, int32_t> || std::same_as<T, int64_t> ||
    std::same_as<T, uint32_t> || std::same_as<T, uint64_t>;
// The whole of Token as an integer of type T in Base (2..36, letters of either case). A decimal
// token may start with '+' (or '-' for a signed T); other bases take digits only. No blanks, no
// prefixes, nothing behind the digits. std::nullopt when Token is anything else or its value lies
// outside T.
template <ParsedInteger T>
std::optional<T> ParseIntegerToken(std::string_view Token, int Base = 10);
extern template std::optional<int32_t> ParseIntegerToken(std::string_view, int);
extern template std::optional<int64_t> ParseIntegerToken(std::string_view, int);
extern template std::optional<uint32_t> ParseIntegerToken(std::string_view, int);
extern template std::optional<uint64_t> ParseIntegerToken(std::string_view, int);

// Comma-separated list of the first MaxNum (all when MaxNum <= 0) elements, "...," marking
// the left-out rest; with Brackets enclosed in '[' ']'.
std::string CreateParList(const TIntArray& Data, bool TrailingComma, int MaxNum, bool Brackets);
std::string CreateParList(std::span<const int> Data, bool TrailingComma, int MaxNum, bool Brackets);
std::string CreateParList(std::span<const bool> Data, bool TrailingComma, int MaxNum,
                          bool Brackets);
std::string CreateParList(const TBoolArray& Data, bool TrailingComma, int MaxNum, bool Brackets);
std::string CreateParList(const TDoubleArray& Data, bool TrailingComma, int MaxNum, int SigDig,
                          bool Brackets);
std::string CreateParList(std::span<const double> Data, bool TrailingComma, int MaxNum, int SigDig,
                          bool Brackets);

// "TRUE"/"FALSE", "T"/"F", ".T."/".F.", "1"/"0", "-1"/"0", "FF"/"00", "YES"/"NO", "GOOD"/"BAD"
// for modes 0..7; other modes as 0.
std::string BoolToStr(bool b, int Mode);
std::string BinString(bool b, std::string_view TrueText, std::string_view FalseText);
TTriState StrToTriState(std::string_view s);
std::string TriStateToStr(TTriState t, int Mode);
// Seconds as a clock text, for 3723.25 s: Format 0 "01:02:03.25", 1 "01:02:03", 2 " 1h02",
// 3 " 1h02'03\"", 4 "01:02", 5 " 1:02a" (a 12-hour clock of the hour of the day); other formats
// give "". Negative and NaN input counts as 0, more than 1e15 s as 1e15 s; hours are not limited
// to 16 bits and take more than two digits when needed.
std::string TimeString(double Seconds, uint8_t Format);
// The text of a variant: scalars by kind, arrays of up to three levels as a short listing.
std::string ConvertVariant(const TVariant& v);

// ---------------------------------------------------------------------------------------------
// Searching and testing
//
// An empty SubStr is never found: the position routines give 0 and the counters 0 (a search for
// nothing would otherwise match at every position).
// ---------------------------------------------------------------------------------------------

// 1-based index of the first entry equal to s (CaseSensitive false: ASCII case folded), 0 if none.
int StringIx(std::string_view s, std::initializer_list<std::string_view> List);
int StringIx(std::string_view s, bool CaseSensitive, std::initializer_list<std::string_view> List);
int StringIx(std::string_view s, std::span<const std::string> List);
int StringIx(std::string_view s, bool CaseSensitive, std::span<const std::string> List);

// Where the Number-th occurrence of SubStr starts, counting from StartIx forward (a StartIx
// below 1 counts as 1) and resuming each search after the previous match, so that occurrences
// never overlap; 0 when there are fewer matches, Number < 1 or SubStr is empty.
int NumberedPos(std::string_view SubStr, std::string_view Instring, int StartIx, int Number,
                bool IgnoreCase);
// Scanning backward: the Number-th non-overlapping occurrence counted from the end, among those
// that end at or before StartIx (clamped to 1..length); 0 if none, if Number < 1 or SubStr is
// empty.
int NumberedPosBw(std::string_view SubStr, std::string_view Instring, int StartIx, int Number,
                  bool IgnoreCase);
// Position of the last of the non-overlapping occurrences found scanning from the start
// (PosLast("aa", "aaa") = 1); 0 if none or SubStr is empty.
int PosLast(std::string_view SubStr, std::string_view Instring);
// Number of non-overlapping occurrences; 0 for an empty SubStr.
int CountStringInString(std::string_view SubStr, std::string_view Instring, bool CaseSensitive);
int CountCharInString(char c, std::string_view Instring, bool CaseSensitive);
// Whether any byte of Instring is (is not) in CharSet. CharSet is a set of bytes 0..255 in which
// the macros //dig (the digits), //lc ('a'..'z'), //uc ('A'..'Z'), //31dwn (the bytes 0..31) and
// //128up (the bytes 128..255, i.e. every byte of a multi-byte UTF-8 character) stand for their
// characters.
bool StringContains(std::string_view Instring, std::string_view CharSet);
bool StringContainsOtherThan(std::string_view Instring, std::string_view CharSet);
// True if Instring is not empty and every byte equals c.
bool TestAllChar(std::string_view Instring, char c);
// Position of the first non-blank (first digit '0'..'9'); 0 if none.
int FindFirstNonBlank(std::string_view s);
int FindFirstDigit(std::string_view s);
// ASCII classes: '0'..'9'; 'A'..'Z', 'a'..'z'; either; '0'..'9', 'A'..'F', 'a'..'f'.
bool IsDigit(char c);
bool IsLetter(char c);
bool IsDigitLetter(char c);
bool IsHexChar(char c);
// ä ö ü Ä Ö Ü ß, given as a code point.
bool IsUmlaut(char32_t c);
// True if the longest run of capitals 'A'..'Z' is at least 2 long and the text holds fewer
// lower-case letters 'a'..'z' and digits than that run ("NASA"; not "Ab", "USA-based").
bool IsAbbreviation(std::string_view s);
// Equal ignoring case. UTF-8 aware: the letters of Latin-1, Latin Extended-A, Greek and Cyrillic
// are folded by their simple case mapping (final sigma equals sigma, ÿ equals Ÿ); bytes that are
// not valid UTF-8 compare as themselves.
bool EqualAnsiStrings(std::string_view s1, std::string_view s2);

// ---------------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------------

std::string ReplaceCharInString(std::string_view s, char Old, char New);
// Every occurrence of OldSub replaced by NewSub (IgnoreCase: ASCII case folded); the search goes
// on behind each inserted text, so a NewSub holding OldSub does not loop. An empty OldSub
// leaves s unchanged.
std::string ReplaceStringInString(std::string_view s, std::string_view OldSub,
                                  std::string_view NewSub, bool IgnoreCase);
// Leading and/or trailing blanks (or c characters) removed; nothing left gives "".
std::string StripLTBlanks(std::string_view s);
std::string StripLeadingBlanks(std::string_view s);
std::string StripTrailingBlanks(std::string_view s);
std::string StripLeadingChars(char c, std::string_view s);
std::string StripTrailingChars(char c, std::string_view s);
// All bytes below 32 removed.
std::string RemoveControlChars(std::string_view s);
std::string RemoveCharInString(std::string_view s, char c);
// Every run of consecutive c reduced to one c.
std::string RemoveMultiChars(std::string_view s, char c);
// '\' (c) appended (prepended) unless s is empty or already ends (begins) with it.
std::string EnsureTrailingBkSlash(std::string_view s);
std::string EnsureTrailingChar(char c, std::string_view s);
std::string EnsureLeadingChar(char c, std::string_view s);
// Fixed-width fields (widths in bytes): s centred, left-aligned or right-aligned with blanks;
// a longer s is cut to its first Width bytes.
std::string CenterString(std::string_view s, uint8_t Width);
std::string LeftString(std::string_view s, uint8_t Width);
std::string RightString(std::string_view s, uint8_t Width);
// s cut to its first MaxLen - 2 bytes followed by ".." when it is longer than MaxLen.
std::string AbbrevString(std::string_view s, int MaxLen);
// The characters in reverse order; a multi-byte UTF-8 character stays intact.
std::string ReverseString(std::string_view s);
// c repeated Count times, Count clamped to 1..255.
std::string MultiChar(char c, int Count);
// Every character whose upper-case form is itself is lower-cased, every other one upper-cased
// (UTF-8 aware, with the case mapping of EqualAnsiStrings).
std::string ChangeCase(std::string_view s);
// The first letter of every word upper-cased ('a'..'z' only). Letters are 'A'..'Z', 'a'..'z'
// and every byte above 127; digits continue a word; any other byte starts a new one.
std::string CapitalizeString(std::string_view s);
// Every character other than 'A'..'Z', 'a'..'z', '0'..'9' replaced by one '_' (one per UTF-8
// character, not per byte).
std::string ReduceStringToAZ09(std::string_view s);
// Every character outside ! # $ % & ' ( ) - . 0-9 @ A-Z ^ _ ` a-z { } ~ replaced by one '_'.
std::string ReduceStringToFN83CompliantChars(std::string_view s);
// µ -> u, ä ö ü ß -> ae oe ue ss; Ä Ö Ü -> Ae Oe Ue before a lower-case letter 'a'..'z',
// otherwise (also at the end) AE OE UE.
std::string ExpandDiphthongs(std::string_view s);
// Escapes resolved from left to right: "\#hh" (one or two hex digits) becomes the byte hh and
// "\\" one '\'. Any other '\' (also "\#" without a hex digit and a final '\') stays as it is.
std::string ProcessHexChars(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Splitting and words
//
// An empty Trigger or Delim is never found: the routines behave as if it did not occur
// (Tokenize gives one token holding s, ExtractSubString has the single field s).
// ---------------------------------------------------------------------------------------------

// The word-separator characters of ExtractWordFromString and CountWords: the bytes 0, 10, 13,
// 32 and " # % ' ( ) * + , - . / : ; < = > [ \ ] { }.
extern const std::bitset<256> WordSeps;

using TOpenStringArray = std::vector<std::string>;

// The text before (after) the first Trigger; "" if Trigger does not occur. StripBlanks strips
// the result of leading and trailing blanks.
std::string ExtractBeforeTrigger(std::string_view s, std::string_view Trigger, bool StripBlanks);
std::string ExtractAfterTrigger(std::string_view s, std::string_view Trigger, bool StripBlanks);
// The parts before and after the first Delim; both "" if it does not occur.
void SplitString(std::string_view s, std::string_view Delim, bool StripBlanks, std::string& Before,
                 std::string& After);
// The ItemNo-th (0-based) field of s separated by Delim. "" if ItemNo < 0, s is empty, fewer
// delimiters exist, or the field starts with Delim (compared as by EqualAnsiStrings). An empty
// Delim makes s one field.
std::string ExtractSubString(std::string_view s, int ItemNo, std::string_view Delim);
// The word containing position Ix, bounded by WordSeps characters or the string ends; a
// separator at Ix is returned alone. "" (and StartIx = EndIx = 0) when Ix is outside s.
std::string ExtractWordFromString(std::string_view s, int Ix);
std::string ExtractWordFromString(std::string_view s, int Ix, int& StartIx, int& EndIx);
// The number of runs of two or more non-separators that are followed by a separator: a final
// word without a separator behind it and one-letter words are not counted ("ab cd" gives 1,
// "ab cd " 2, "a bc " 1).
int CountWords(std::string_view s);
// Splits s at Delim into at most 1000 tokens (the last one holds the unsplit rest) and returns
// their number; an empty s gives one empty token, an empty Delim one token holding s.
int Tokenize(std::string_view s, std::string_view Delim, TOpenStringArray& Tokens);
// As above, but a Delim right behind EscChar within the current token does not split; in every
// token each EscChar EscChar then becomes one EscChar, after which each EscChar Delim becomes
// Delim (both ignoring ASCII case).
int Tokenize(std::string_view s, std::string_view Delim, char EscChar, TOpenStringArray& Tokens);
// The next line of s from StartIx on (advancing StartIx behind it). Bytes from 32 up are copied,
// control characters never; by Mode the line ends at 0: LF, 1: CR, 2: CR or LF, 3: a CR right
// behind an LF, 4: an LF right behind a CR, other: never. EndOfString becomes true when a read
// beyond the end is attempted; the line read so far is returned.
std::string ReadLnString(std::string_view s, int& StartIx, bool& EndOfString, int Mode);
// The delimiter of CSVDELIMITERS occurring most often in s (the earlier one on a tie);
// csvUnknown if none occurs.
TCSVDelimiters DetectCSVDelimiter(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Scrambler: a process-wide byte permutation drawn from the platform generator. The library
// seeds it with 6815 when it is loaded.
// ---------------------------------------------------------------------------------------------

// Sets the platform generator's state to Seed and draws the permutation F of the bytes 1..255
// (F[0] = 0) and its inverse G.
void InitScramble(int Seed);
// Each byte c replaced by F[c] (Scramble) or G[c] (DeScramble); DeScramble(Scramble(s)) = s for
// every byte string.
std::string Scramble(std::string_view s);
std::string DeScramble(std::string_view s);

// ---------------------------------------------------------------------------------------------
// Small parsers
// ---------------------------------------------------------------------------------------------

// States of ParseQuotedName: before the name (white space is skipped), inside a quoted name
// (vs1stQuote: the opening quote was read), a quote read inside it (vsQuote: the closing one, or
// the first of a doubled quote), inside an unquoted name (vsNormal), name complete (vsEnd).
enum TQuotedStrState : uint8_t { vsStart, vs1stQuote, vsQuote, vsNormal, vsEnd };

// One step of reading a name character by character; returns true when Name is complete.
// Start with State = vsStart and an empty Name. White space (bytes up to 32) before the name is
// skipped. A name enclosed in QuoteChar comes back without its quotes; two QuoteChar inside it
// stand for one. As a doubled quote can only be told from the closing one by the character
// after it, the name is complete at that next character (a separator, which is consumed). A
// name not starting with QuoteChar runs up to the next white space. When the input ends in
// state vsQuote or vsNormal the name is complete as well: passing a blank finishes it.
bool ParseQuotedName(char c, char QuoteChar, std::string& Name, TQuotedStrState& State);
// Reads the next tag from position CurrIx on and moves CurrIx behind what it read. Tags
// starting with '!' (comments, declarations) are passed over. s1 receives the attribute text
// (after the first blank of the tag, without the final '>' or "/>", stripped of blanks). For a
// tag that is neither self-closing ("/>") nor a closing tag, s2 receives the text up to the
// matching closing tag (ASCII case ignored), which is consumed, or the rest of the string when
// there is none. The result is the 0-based index of the lower-cased tag name (closing tags as
// "/name") in TagList; any other name, and the end of the string, gives the last index (-1 for
// an empty TagList).
int ReadNextTagInString(std::string_view Instring, int& CurrIx,
                        std::span<const std::string> TagList, std::string& s1, std::string& s2);
// Finds the next complete tag ('<' ... '>') from StartIx on whose lower-cased name (closing
// tags as "/name") is an entry of TagList, passing over other tags and those starting with '!'.
// On success StartIx and EndIx are the positions of its '<' and '>', s the name and IsEnd false;
// when no such tag is left, StartIx = EndIx = 0, s = "" and IsEnd true.
void DetectNextTagInString(std::string_view Instring, int& StartIx, int& EndIx,
                           std::span<const std::string> TagList, std::string& s, bool& IsEnd);
// The n-th (1-based) parameter of a text such as "name(a, b(c, d), e)": the parameter list runs
// from the first c1 to its matching c2 (pairs of c1 and c2 inside it nest unless c1 = c2; the
// end of s if the c2 is missing) and is split at the occurrences of s2 outside nested pairs. The
// parameter is stripped of blanks; "" when there is no c1 or fewer than n parameters. An empty
// s2 makes the whole list one parameter.
std::string ExtractParam(std::string_view s, int n, char c1, char c2, std::string_view s2);
// The bytes of s in uuencode lines: a length character (32 + count, '`' for 0) and groups of
// four characters for three bytes (each 6-bit value v written as 32 + v, '`' for 0), at most 45
// bytes per line, every line ended by CR LF, closed by the empty line "`".
std::string UUEncodeStr(std::string_view s);
// The bytes encoded in uuencode lines (CR LF, LF or CR line ends). Empty lines and "begin"
// lines are passed over; a line of length 0 or "end" ends the data. Malformed input gives what
// can be decoded: a short line gives the bytes its characters hold.
std::string UUDecodeStr(std::string_view s);
// Line a (1-based; lines end with CR LF, LF or CR) and column b (1-based byte column) of
// position Ix; Ix may be one behind the last byte. Outside that range a = b = 0.
void TextLineCoords(std::string_view s, int Ix, int& a, int& b);

}  // namespace zeb
