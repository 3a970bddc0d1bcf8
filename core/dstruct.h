// Data structures and data integrity: checksums (CRC-16, CRC-32), SHA-1 digests, the Base64 and
// ASCII85 text encodings of binary data, enumeration of combinations and permutations, and a
// nearest-value search in arrays.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/zebbase.h"

namespace zeb {

class TStream;

// =============================================================================================
// Checksums, digests, encodings and combinatorics
//
// All routines are stateless apart from their arguments and none raises on bad input: decoders
// report malformed text through their result, CalcCRC32ofFile through an empty optional. Only
// SHA1FromFile leaves a missing file to the file stream, which raises EFOpenError.
// =============================================================================================

// ---------------------------------------------------------------------------------------------
// CRC-16 and CRC-32
//
// CRC-16: polynomial 0x1021, not reflected, no final XOR. The initial value selects the variant:
// 0 gives CRC-16/XMODEM (check value of "123456789": 0x31C3), 0xFFFF gives CRC-16/CCITT-FALSE
// (check value 0x29B1).
//
// CRC-32: the CRC of IEEE 802.3 / ISO-HDLC (reflected polynomial 0xEDB88320, initial value and
// final XOR 0xFFFFFFFF, check value 0xCBF43926). Its values are unsigned 32-bit numbers; older
// interfaces of this library handed them out as a signed Integer only because their language
// lacked a convenient unsigned type, and the bits are the same.
//
// The "running" CRC-32 value of CalcNextCRC32 and UpdateCRC32 is the register before the final
// complement: start with 0xFFFFFFFF, feed the data in any number of pieces, complement at the
// end. The buffer routines do both steps themselves. Buffer routines use the fastest kernel the
// processor offers (carry-less multiplication where available) and give identical results on
// every machine.
// ---------------------------------------------------------------------------------------------

// Selects the initial value of the CRC-16: 0 (crcZModem) or 0xFFFF (crcCCITT).
enum TCRC16Mode : uint8_t { crcZModem, crcCCITT };

// The CRC-16 after feeding one byte b into the register crc.
uint16_t CalcNextCRC16(uint8_t b, uint16_t crc);
// CRC-16 of Data, starting from the initial value Mode selects.
uint16_t CRC16ofBuffer(std::span<const uint8_t> Data, TCRC16Mode Mode);
// CRC-16 of the first NumBytes bytes of Buf; NumBytes is clamped to 0..Buf.size().
uint16_t CRC16ofBuffer(const TBytes& Buf, int NumBytes, TCRC16Mode Mode);

// The running CRC-32 after feeding one byte b.
uint32_t CalcNextCRC32(uint8_t b, uint32_t crc);
// The running CRC-32 after feeding all of Data: the same as CalcNextCRC32 byte by byte.
uint32_t UpdateCRC32(uint32_t runningCrc, std::span<const uint8_t> Data);
// CRC-32 of Size bytes at Data (of nothing: 0).
uint32_t CRC32ofBuffer(const void* Data, size_t Size);
uint32_t CRC32ofBuffer(std::span<const uint8_t> Data);
// CRC-32 of the first NumBytes bytes of Buf; NumBytes is clamped to 0..Buf.size().
uint32_t CRC32ofBuffer(const TBytes& Buf, int NumBytes);
// CRC-32 of the whole file, which is opened read-only. Every value of 32 bits is a possible
// checksum, so a file that cannot be opened or read gives an empty optional, never a number.
std::optional<uint32_t> CalcCRC32ofFile(const std::string& FileName);

// ---------------------------------------------------------------------------------------------
// SHA-1 (FIPS 180-1)
//
// The digest routines use the SHA extensions where the processor has them; the digest is the
// same on every machine.
// ---------------------------------------------------------------------------------------------

// A SHA-1 digest: 20 bytes in the order of the standard (the big-endian words h0..h4).
using TSHACode = std::array<uint8_t, 20>;

// Digest of Data.
TSHACode SHA1FromBuffer(std::span<const uint8_t> Data);
// Digest of the bytes of s exactly as stored (UTF-8 text gives the digest of its UTF-8 bytes).
TSHACode SHA1FromString(std::string_view s);
// Digest of the stream's bytes from its current position to its end; the stream is left at
// its end.
TSHACode SHA1FromStream(TStream& Stream);
// Digest of the file, opened read-only; a file that cannot be opened raises EFOpenError.
TSHACode SHA1FromFile(const std::string& FileName);
// The 20 bytes in order as 40 upper-case hexadecimal digits.
std::string SHA1DigestToHex(const TSHACode& Digest);

// ---------------------------------------------------------------------------------------------
// Base64 and ASCII85, stream to stream
//
// The encoders and decoders read their input stream from its current position to its end and
// write at the current position of the output stream.
// ---------------------------------------------------------------------------------------------

// Base64 with the alphabet A-Z, a-z, 0-9, '+', '/' and '=' padding. Every 45 input bytes form
// one line of 60 characters (the last line shorter); with LineBreaks each line, the last one
// included, ends with CR LF.
void EncodeBase64(TStream& InStream, TStream& OutStream, bool LineBreaks);

// Decodes Base64 text. CR and LF are skipped wherever they stand; the other characters form
// groups of four, where "xx==" gives one byte, "xxx=" two and four alphabet characters three.
// Returns 0 on success and -1 on malformed text: a character outside the alphabet, a '=' other
// than as padding at the end of a group, a group after a padded one, or text ending inside a
// group. Decoding stops at the malformed group; the bytes of the groups before it are written.
int DecodeBase64(TStream& InStream, TStream& OutStream);

// ASCII85: every group of 4 input bytes becomes 5 characters '!'..'u' (base-85 digits, most
// significant first), four zero bytes the single character 'z'. A final group of c = 1..3 bytes
// becomes its c + 1 least significant digits, without the zero padding of PostScript and PDF.
// The text ends with "~>"; with LineBreaks, CR LF follows every 12th group that was not written
// as 'z'.
void EncodeASCII85(TStream& InStream, TStream& OutStream, bool LineBreaks);

// Decodes ASCII85 text as EncodeASCII85 writes it. CR and LF are skipped everywhere; "~>" or the
// end of the input ends the text, so that a final group may have fewer than 5 characters, whose
// value gives one byte less than it has characters. Returns 0 on success or the first problem:
//   -1  a character outside '!'..'u' (other than 'z' and the end mark),
//   -2  a 'z' inside a group,
//   -3  a group whose value does not fit in its bytes (a full group above 2^32 - 1, a shorter
//       one above the range of its bytes) or a final group of a single character,
//   -4  a '~' not followed by '>', or data after the end mark "~>".
// Decoding stops at the rejected group; the bytes of the groups before it are written.
int DecodeASCII85(TStream& InStream, TStream& OutStream);

// ---------------------------------------------------------------------------------------------
// Combinations, permutations and nearest values
// ---------------------------------------------------------------------------------------------

// Element 0 holds a count, elements 1..count the items.
using TCombination = std::array<uint8_t, 256>;

// Advances the k-subset Combination[1..k] of {1..n} (k = Combination[0], items ascending) to
// the next one in lexicographic order. Starting from 1..k, repeated calls enumerate all C(n, k)
// subsets. Returns false and leaves Combination unchanged after the last subset, and for
// arguments the items cannot express (n < 1, n > 255, k > n).
bool NextCombination(TCombination& Combination, int n);

// Advances the permutation Permutation[1..m] of 1..m (m = Permutation[0]) to the next one:
// item 1 travels one place to the right per call; when it stands at the end it returns to the
// front while the items 2..m advance by the same rule. Starting from the identity, repeated
// calls enumerate all m! permutations. Returns false and leaves Permutation unchanged after the
// last one, for m = 0, and when Permutation[1..m] is not a permutation of 1..m.
bool NextPermutation(TCombination& Permutation);

// The 0-based index of the element of Data nearest to x (smallest absolute difference, the
// first one on ties); -1 for an empty array and when no difference is below uc_MaxDouble.
// NaN elements are never nearest; a NaN x gives -1.
int IndexOfNearestArrayValue(double x, std::span<const double> Data);
// The same for integers (differences are exact); -1 only for an empty array.
int IndexOfNearestArrayValue(int x, std::span<const int> Data);

}  // namespace zeb
