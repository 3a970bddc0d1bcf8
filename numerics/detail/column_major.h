// Pieces shared by the matrix classes that keep their cells in one TColumnMajorStore (TMatrix,
// TIntMatrix): block copies, copies between lines and vectors, per-line statistics and
// percentiles, line sorts. Each piece is written once over the cell type (double or int32_t).
// The file and stream forms the classes share are in numerics/detail/matrix_files.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "numerics/column_major_store.h"
#include "numerics/containers.h"
#include "numerics/detail/matrix_heap.h"
#include "numerics/math1.h"
#include "numerics/matrix.h"
#include "platform/random.h"

namespace zeb::column_major {

// The cell type of a matrix class.
template <class M>
using TCellOf = typename std::remove_cvref_t<M>::TCell;

// ---- block copies -------------------------------------------------------------------------------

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

// The exchange kinds that OnSortExchange reports.
inline constexpr uint8_t kRowsExchanged = 2;
inline constexpr uint8_t kColumnsExchanged = 1;

// Clone of a dense matrix m: the size of the source (OnChange from the resize), then every cell
// announced as if stored through SetVal, then OnChange once more.
template <class M>
void CloneDense(M& m, TColumnMajorStore<TCellOf<M>>& Cells,
                const TColumnMajorStore<TCellOf<M>>& Source) {
  m.Resize(Source.NrCols(), Source.NrRows());
  std::copy_n(Source.Data(), Source.CellCount(), Cells.Data());
  m.NotifyCells(Cells.CellCount());
  m.Changed();
}

// SortRows (Rows) or SortCols of a matrix m over its dense cells: OnSortExchange of m hears every
// exchange, OnChange fires once when anything was sorted.
template <class M>
void SortLines(M& m, TColumnMajorStore<TCellOf<M>>& Cells, bool Rows, int KeyIx, bool Ascending,
               int LowCol, int LowRow, int HighCol, int HighRow) {
  const auto report = [&m, Rows](int Line1, int Line2, int Low, int High) {
    if (m.OnSortExchange)
      m.OnSortExchange(&m, Rows ? kRowsExchanged : kColumnsExchanged, Line1, Line2, Low, High);
  };
  const bool sorted =
      Rows ? Cells.SortRows(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow, report)
           : Cells.SortCols(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow, report);
  if (sorted) m.Changed();
}

// The integer nearest to x (halves to even); nothing for NaN and values outside the 32-bit range.
inline std::optional<int32_t> NearestInt32(double x) {
  const double r = std::nearbyint(x);
  if (!(r >= INT32_MIN && r <= INT32_MAX)) return std::nullopt;
  return static_cast<int32_t>(r);
}
// ---- block copies between matrices --------------------------------------------------------------

// CopyFrom: the source block ColLo .. ColHi x RowLo .. RowHi (each bound limited to the source,
// the pairs ordered) lands with its first cell at (DestCol, DestRow) of Dest; cells outside Dest
// are skipped. The block is read (through GetVal, so a sparse source serves too) before anything
// is written, so Source may own Dest, with an overlapping block. Returns the number of cells
// stored.
template <class T, class Source>
size_t CopyBlock(TColumnMajorStore<T>& Dest, const Source& source, int ColLo, int RowLo, int ColHi,
                 int RowHi, int DestCol, int DestRow) {
  LimitSourceRange(ColLo, ColHi, source.NrOfColumns());
  LimitSourceRange(RowLo, RowHi, source.NrOfRows());
  const TClipped cols = ClipToAxis(DestCol, ColHi - ColLo + 1, Dest.NrCols());
  const TClipped rows = ClipToAxis(DestRow, RowHi - RowLo + 1, Dest.NrRows());
  if (cols.Count <= 0 || rows.Count <= 0) return 0;
  std::vector<TCellOf<Source>> block(static_cast<size_t>(cols.Count) * rows.Count);
  for (int c = 0, k = 0; c < cols.Count; ++c)
    for (int r = 0; r < rows.Count; ++r)
      block[k++] = source.GetVal(ColLo + cols.Skip + c, RowLo + rows.Skip + r);
  return Dest.PasteBlock(
      cols.Count, rows.Count, DestCol + cols.Skip, DestRow + rows.Skip,
      [&](int i, int j) { return static_cast<T>(block[static_cast<size_t>(i) * rows.Count + j]); });
}

// ---- lines and vectors --------------------------------------------------------------------------
// A line is a column (Rows false) or a row of a matrix; Line is 1-based.

// CopyFromArray: SrcArray[i][j] goes to (Col + i, Row + j) of Cells, cells outside skipped.
// The number of rows is that of the first column, so a ragged array, which would be read past
// the end of a shorter column, is refused (nothing, before anything is written). Returns the
// number of cells stored.
template <class T, class Array>
std::optional<size_t> PasteArray(TColumnMajorStore<T>& Cells, const Array& SrcArray, int Col,
                                 int Row) {
  if (SrcArray.empty()) return 0;
  const size_t rows = SrcArray[0].size();
  if (!std::all_of(SrcArray.begin(), SrcArray.end(),
                   [rows](const auto& col) { return col.size() == rows; }))
    return std::nullopt;
  const auto count = [](size_t n) { return static_cast<int>(std::min<size_t>(n, INT32_MAX)); };
  return Cells.PasteBlock(count(SrcArray.size()), count(rows), Col, Row, [&](int i, int j) {
    return static_cast<T>(SrcArray[static_cast<size_t>(i)][static_cast<size_t>(j)]);
  });
}

// CopyFromVec: the vector range (normalised by the vector) goes along row DestRow (dimX) or down
// column DestCol (dimY) of Cells; other Dim values store nothing. Returns the number of cells
// stored.
template <class T, class Vec>
size_t CopyVectorToLine(TColumnMajorStore<T>& Cells, TDims Dim, const Vec& Source, int First,
                        int Last, int DestCol, int DestRow) {
  if (Dim != dimX && Dim != dimY) return 0;
  Source.MakeValidElemRange(First, Last);
  return Cells.PasteLine(Source.Elements().subspan(First - 1, Last - First + 1), Dim == dimY,
                         DestCol, DestRow);
}

// CopyRowToVec / CopyColToVec: DestVec (not resized) is filled with 0 and receives the cells
// First .. Last (normalised, cut to the vector's size) of line Line (limited to the matrix),
// from element 1 on. A nil vector: nothing.
template <class M, class Vec>
void CopyLineToVector(const M& m, Vec* DestVec, bool Rows, int Line, int First, int Last) {
  if (DestVec == nullptr) return;
  DestVec->Fill(0);
  const int lines = Rows ? m.NrOfRows() : m.NrOfColumns();
  MakeValidRange(First, Last, Rows ? m.NrOfColumns() : m.NrOfRows());
  if (lines == 0 || Last < First) return;
  Line = std::clamp(Line, 1, lines);
  std::vector<TCellOf<M>> cells(
      static_cast<size_t>(std::min(Last - First + 1, DestVec->NrOfElem())));
  for (size_t k = 0; k < cells.size(); ++k) {
    const int along = First + static_cast<int>(k);
    cells[k] = Rows ? m.GetVal(along, Line) : m.GetVal(Line, along);
  }
  DestVec->CopyFromArray(cells, 1);
}

// Resizes Dest to the number of values and stores them from element 1 on (a vector cannot be
// empty: no values leave it at its size).
template <class Vec, class T>
void StoreInVector(Vec& Dest, const std::vector<T>& Values) {
  Dest.Resize(static_cast<int>(Values.size()));
  Dest.CopyFromArray(Values, 1);
}

// Line Line (0-based) of a column-major buffer as a block for the statistics.
template <class T>
TColumnBlock<T> LineBlock(const TColumnMajorStore<T>& Cells, bool Rows, int Line) {
  if (Rows) return {Cells.Data(), Cells.NrRows(), 0, Cells.NrCols(), Line, 1};
  return {Cells.Data(), Cells.NrRows(), Line, 1, 0, Cells.NrRows()};
}

// MeanVec: the mean of every line.
template <class T>
std::vector<double> LineMeans(const TColumnMajorStore<T>& Cells, bool Rows) {
  std::vector<double> means(static_cast<size_t>(Rows ? Cells.NrRows() : Cells.NrCols()));
  for (size_t k = 0; k < means.size(); ++k)
    means[k] = stats::MeanVar(LineBlock(Cells, Rows, static_cast<int>(k))).Mean;
  return means;
}

// EdgeVector: the minimum, maximum, sum or mean of every line, in double. A line without cells
// (a matrix without rows or columns) reduces to 0.
template <class T>
std::vector<double> LineReductions(const TColumnMajorStore<T>& Cells, bool Rows, TEdgeOp EdgeOp) {
  std::vector<double> edge(static_cast<size_t>(Rows ? Cells.NrRows() : Cells.NrCols()));
  for (size_t k = 0; k < edge.size(); ++k) {
    const TColumnBlock<T> line = LineBlock(Cells, Rows, static_cast<int>(k));
    switch (EdgeOp) {
      case eopMin:
        edge[k] = stats::MinMax(line).Min;
        break;
      case eopMax:
        edge[k] = stats::MinMax(line).Max;
        break;
      case eopSum:
        edge[k] = stats::Sum(line);
        break;
      case eopMean:
        edge[k] = line.size() == 0 ? 0 : stats::Sum(line) / static_cast<double>(line.size());
        break;
    }
  }
  return edge;
}

// ---- statistics into out parameters
// --------------------------------------------------------------

template <class T>
void PutMinMax(const stats::TMinMax& Extremes, T& Minimum, T& Maximum) {
  Minimum = static_cast<T>(Extremes.Min);
  Maximum = static_cast<T>(Extremes.Max);
}
inline void PutMeanVar(const stats::TMeanVar& MeanVar, double& Mean, double& Variance) {
  Mean = MeanVar.Mean;
  Variance = MeanVar.Variance;
}
inline void PutSkewKurt(const stats::TSkewKurt& SkewKurt, double& Skewness, double& Kurtosis) {
  Skewness = SkewKurt.Skewness;
  Kurtosis = SkewKurt.Kurtosis;
}
template <class Range>
bool PutQuartiles(const Range& Values, double& Q1, double& Q2, double& Q3) {
  stats::TQuartiles q;
  const bool ok = stats::Quartiles(Values, q);
  Q1 = q.Q1;
  Q2 = q.Q2;
  Q3 = q.Q3;
  return ok;
}

// The mean a statistic gave, or the matrix's error with Problem when the cells allow none.
template <class M>
double CheckedMean(const M& m, std::optional<double> Mean, std::string_view Problem) {
  if (!Mean) m.RaiseError(Problem);
  return *Mean;
}

// ---- percentiles --------------------------------------------------------------------------------

// The rank percentile of a work array (which it reorders): prob limited to 0 .. 100 (NaN counts
// as 0), the element of 0-based rank round((n-1)·prob/100) in ascending order, no
// interpolation. An empty array gives 0.
inline double RankPercentile(std::vector<double>& Work, double prob) {
  const int n = static_cast<int>(Work.size());
  if (n == 0) return 0;
  prob = prob > 0 ? std::min(prob, 100.0) : 0.0;
  const int rank = static_cast<int>(std::nearbyint((n - 1) * prob / 100));
  return QuickSelect(Work, rank, 0, n - 1);
}

// The work array of Percentile: every cell of the block, or (0 < SampleSize < cells) SampleSize
// cells drawn with replacement, each a uniformly random column and then a uniformly random row
// of the block, from the platform generator as it stands.
template <class T>
std::vector<double> PercentileWork(const TColumnBlock<T>& Block, int SampleSize) {
  if (SampleSize <= 0 || static_cast<size_t>(SampleSize) >= Block.size())
    return stats::ValuesOf(Block);
  std::vector<double> sample(static_cast<size_t>(SampleSize));
  for (double& x : sample) {
    const auto c = static_cast<ptrdiff_t>(Block.FirstCol + Random(Block.NrCols));
    const auto r = static_cast<ptrdiff_t>(Block.FirstRow + Random(Block.NrRows));
    x = Block.Data[c * Block.Stride + r];
  }
  return sample;
}

// Percentile of the matrix m over Block (see TMatrix::Percentile), raising its memory error when
// the work array cannot be had.
template <class M, class T>
double RangePercentile(const M& m, const TColumnBlock<T>& Block, double prob, int SampleSize) {
  std::vector<double> work = CatchAllocation([&] { return PercentileWork(Block, SampleSize); },
                                             [&m] { m.RaiseError("not enough memory on heap"); });
  return RankPercentile(work, prob);
}

}  // namespace zeb::column_major
