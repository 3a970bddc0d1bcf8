// Pieces shared by the matrix classes that keep their cells in one column-major buffer
// (TMatrix, TIntMatrix): block copies, line sorts and the cell records of the binary files.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "numerics/combsort.h"
#include "numerics/containers.h"
#include "platform/stream.h"

namespace zeb::column_major {

// ---- block copies ------------------------------------------------------------------------------

// Source bounds of a block copy: each limited to 1 .. Size, then ordered. Empty (Lo > Hi) when
// the source dimension is 0.
inline void LimitSourceRange(int& Lo, int& Hi, int Size) {
  if (Size <= 0) {
    Lo = 1;
    Hi = 0;
    return;
  }
  Lo = std::clamp(Lo, 1, Size);
  Hi = std::clamp(Hi, 1, Size);
  if (Hi < Lo) std::swap(Lo, Hi);
}

// The part First .. First+Count-1 of a destination axis that lies inside 1 .. Size, as the offset
// of its first position in the source and the number of positions; Count <= 0 when none does.
struct TClipped {
  int Skip, Count;
};
inline TClipped ClipToAxis(int First, int Count, int Size) {
  const int64_t lo = std::max<int64_t>(First, 1);
  const int64_t hi = std::min<int64_t>(int64_t{First} + Count - 1, Size);
  return {static_cast<int>(lo - First), static_cast<int>(std::max<int64_t>(hi - lo + 1, 0))};
}

// ---- line sorts --------------------------------------------------------------------------------

inline constexpr uint8_t kRowsExchanged = 2;
inline constexpr uint8_t kColumnsExchanged = 1;

// Orders the rows LowRow .. HighRow (1-based, normalised) of a buffer of NrRows rows by their
// cell in column SortColIx with the containers' comb sort. An exchange moves the cells of
// LowCol .. HighCol, plus the key cell when SortColIx lies outside them, and then calls
// onExchange(row1, row2). False, nothing done, for fewer than two rows.
template <class T, class OnExchange>
bool SortRows(T* Cells, int NrRows, int SortColIx, bool Ascending, int LowCol, int LowRow,
              int HighCol, int HighRow, OnExchange onExchange) {
  const int count = HighRow - LowRow + 1;
  if (count < 2) return false;
  const auto at = [&](int c, int r) -> T& {
    return Cells[static_cast<size_t>(c - 1) * NrRows + static_cast<size_t>(r - 1)];
  };
  const bool keyOutside = SortColIx < LowCol || SortColIx > HighCol;
  T* key = &at(SortColIx, LowRow);
  CombSortPositions(
      count,
      [&](ptrdiff_t i, ptrdiff_t j) { return Ascending ? key[i] > key[j] : key[i] < key[j]; },
      [&](ptrdiff_t i, ptrdiff_t j) {
        const int r1 = LowRow + static_cast<int>(i), r2 = LowRow + static_cast<int>(j);
        for (int c = LowCol; c <= HighCol; ++c) std::swap(at(c, r1), at(c, r2));
        if (keyOutside) std::swap(key[i], key[j]);
        onExchange(r1, r2);
      },
      {TCombGapStart::CountLessOne, false});
  return true;
}

// The mirror image: columns LowCol .. HighCol by their cell in row SortRowIx, exchanging rows
// LowRow .. HighRow (plus the key row when outside), then onExchange(col1, col2).
template <class T, class OnExchange>
bool SortCols(T* Cells, int NrRows, int SortRowIx, bool Ascending, int LowCol, int LowRow,
              int HighCol, int HighRow, OnExchange onExchange) {
  const int count = HighCol - LowCol + 1;
  if (count < 2) return false;
  const auto at = [&](int c, int r) -> T& {
    return Cells[static_cast<size_t>(c - 1) * NrRows + static_cast<size_t>(r - 1)];
  };
  const bool keyOutside = SortRowIx < LowRow || SortRowIx > HighRow;
  const auto key = [&](ptrdiff_t i) -> T& { return at(LowCol + static_cast<int>(i), SortRowIx); };
  CombSortPositions(
      count,
      [&](ptrdiff_t i, ptrdiff_t j) { return Ascending ? key(i) > key(j) : key(i) < key(j); },
      [&](ptrdiff_t i, ptrdiff_t j) {
        const int c1 = LowCol + static_cast<int>(i), c2 = LowCol + static_cast<int>(j);
        T* first = &at(c1, LowRow);
        std::swap_ranges(first, first + (HighRow - LowRow + 1), &at(c2, LowRow));
        if (keyOutside) std::swap(key(i), key(j));
        onExchange(c1, c2);
      },
      {TCombGapStart::CountLessOne, false});
  return true;
}

// Keeps the first KeptRows rows of a buffer of NrCols x NrRows cells (a table that ended early),
// moving the columns together; at least one cell stays allocated.
template <class T>
void KeepFirstRows(std::vector<T>& Cells, int NrCols, int NrRows, int KeptRows) {
  for (int c = 1; c < NrCols; ++c)
    std::copy_n(Cells.begin() + static_cast<ptrdiff_t>(c) * NrRows, KeptRows,
                Cells.begin() + static_cast<ptrdiff_t>(c) * KeptRows);
  Cells.resize(std::max<size_t>(static_cast<size_t>(std::max(NrCols, 0)) * KeptRows, 1));
}

// ---- binary matrix files -----------------------------------------------------------------------

// The header of a binary matrix file of a 2-D matrix with cells of the given format code: no
// layers, no time slots, no negative count.
inline bool Is2DMatrixHeader(const TMatrixFileHeader& h, int Format) {
  return h.NrLayers == 0 && h.NrTimeSlots == 0 && h.Format == Format && h.NrColumns >= 0 &&
         h.NrRows >= 0;
}

// The header of the named file; false when the file cannot be opened or is shorter.
inline bool ReadMatrixFileHeader(const std::string& FName, TMatrixFileHeader& Header) {
  try {
    TFileStream file(FName, fmOpenRead);
    return ReadMatrixFileHeader(file, Header);
  } catch (const EStreamError&) {
    return false;
  }
}

// ReadBinaryHeader of the 2-D matrix classes: the counts, DataID and format code of the named
// file's header (outputs unchanged when it cannot be read); true for a 2-D file of the given
// cell format.
inline bool ReadBinaryHeaderOf(const std::string& FName, int CellFormat, int& NrColumns,
                               int& NrRows, std::string& DataID, int& Format) {
  TMatrixFileHeader header;
  if (!ReadMatrixFileHeader(FName, header)) return false;
  NrColumns = header.NrColumns;
  NrRows = header.NrRows;
  DataID = header.DataID;
  Format = header.Format;
  return Is2DMatrixHeader(header, CellFormat);
}

// ---- cell records of the binary matrix files ----------------------------------------------------
// The cells follow the header as little-endian values, the column index running fastest, in
// records of MatrixFileHeaderSize bytes; the last record is padded with zero bytes.

template <class T>
void PutLE(uint8_t* p, T v) {
  using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  const auto bits = std::bit_cast<U>(v);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <class T>
T GetLE(const uint8_t* p) {
  using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
  U bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= U{p[i]} << (8 * i);
  return std::bit_cast<T>(bits);
}

template <class T>
void WriteCellRecords(TStream& Stream, const T* Cells, int NrCols, int NrRows) {
  constexpr int perRecord = MatrixFileHeaderSize / sizeof(T);
  std::array<uint8_t, MatrixFileHeaderSize> record{};
  int used = 0;
  for (int r = 0; r < NrRows; ++r) {
    for (int c = 0; c < NrCols; ++c) {
      PutLE(&record[sizeof(T) * used], Cells[static_cast<size_t>(c) * NrRows + r]);
      if (++used == perRecord) {
        Stream.WriteBuffer(record.data(), MatrixFileHeaderSize);
        used = 0;
      }
    }
  }
  if (used > 0) {
    std::fill(record.begin() + sizeof(T) * used, record.end(), uint8_t{0});
    Stream.WriteBuffer(record.data(), MatrixFileHeaderSize);
  }
}

// Reads NrCols x NrRows cells into the column-major buffer Cells (the caller has checked that the
// stream holds them); EStreamError when it ends early.
template <class T>
void ReadCellRecords(TStream& Stream, T* Cells, int NrCols, int NrRows) {
  constexpr int perRecord = MatrixFileHeaderSize / sizeof(T);
  const int64_t cells = int64_t{NrCols} * NrRows;
  std::array<uint8_t, MatrixFileHeaderSize> record;
  int64_t k = 0;  // value number in file order: row-major
  while (k < cells) {
    const int n = static_cast<int>(std::min<int64_t>(perRecord, cells - k));
    Stream.ReadBuffer(record.data(), static_cast<int64_t>(sizeof(T)) * n);
    for (int i = 0; i < n; ++i, ++k)
      Cells[static_cast<size_t>(k % NrCols) * NrRows + static_cast<size_t>(k / NrCols)] =
          GetLE<T>(&record[sizeof(T) * i]);
  }
}

}  // namespace zeb::column_major
