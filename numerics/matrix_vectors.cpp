// TMatrix: the routines that exchange data with vectors: copying rows and columns, per-line
// reductions (means, edge vectors), per-line normalisation and the histogram of a range.
// A "line" is a column or a row; the statistics of a line are those of the range routines
// (MeanVar, Percentile), taken over the one column or row.
#include <algorithm>
#include <cmath>

#include "numerics/detail/column_major.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace zeb {

namespace {

// The range arguments (LowCol, LowRow, HighCol, HighRow) that select column k or row k whole.
struct TLineRange {
  int LowCol, LowRow, HighCol, HighRow;
};
TLineRange LineRange(bool Rows, int k) {
  return Rows ? TLineRange{0, k, 0, k} : TLineRange{k, 0, k, 0};
}

// The centre and scale of one line; applied, its cells x become (x - Center)/Scale.
struct TLineShift {
  double Center = 0, Scale = 1;
  bool Apply = false;
};

// For every column (Rows false) or row k of M: Shift(range of line k) gives its centre and
// scale. The centres and scales are stored at the line's index in Centers and Scales when
// given (the vectors keep their size); OnChange once at the end.
template <class Shift>
void NormalizeLines(TMatrix& M, bool Rows, Shift shift, TVector* Centers, TVector* Scales) {
  const int nc = M.NrOfColumns(), nr = M.NrOfRows();
  const int lines = Rows ? nr : nc, cellsPerLine = Rows ? nc : nr;
  const ptrdiff_t lineStep = Rows ? 1 : nr, cellStep = Rows ? nr : 1;
  std::vector<double> centers(lines), scales(lines);
  for (int k = 0; k < lines; ++k) {
    const TLineShift s = shift(LineRange(Rows, k + 1));
    centers[k] = s.Center;
    scales[k] = s.Scale;
    if (!s.Apply) continue;
    double* cell = M.Data() + k * lineStep;
    for (int i = 0; i < cellsPerLine; ++i, cell += cellStep) *cell = (*cell - s.Center) / s.Scale;
  }
  if (Centers != nullptr) Centers->CopyFromArray(centers, 1);
  if (Scales != nullptr) Scales->CopyFromArray(scales, 1);
  M.Changed();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Copying between matrices and vectors
// ---------------------------------------------------------------------------------------------

void TMatrix::CopyFromVec(TDims Dim, const TVector* VecSource, int Source1stElem,
                          int SourceLastElem, int DestCol, int DestRow) {
  if (VecSource == nullptr || (Dim != dimX && Dim != dimY)) return;
  NotifyCells(column_major::CopyVectorToLine(FCells, Dim, *VecSource, Source1stElem, SourceLastElem,
                                             DestCol, DestRow));
  Changed();
}

void TMatrix::CopyFromVec(const TVector* VecSource, int Source1stElem, int SourceLastElem,
                          int DestCol, int DestRow) {
  CopyFromVec(dimY, VecSource, Source1stElem, SourceLastElem, DestCol, DestRow);
}

void TMatrix::CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol) const {
  column_major::CopyLineToVector(*this, DestVec, true, Row, FirstCol, LastCol);
}

void TMatrix::CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow) const {
  column_major::CopyLineToVector(*this, DestVec, false, Col, FirstRow, LastRow);
}

// ---------------------------------------------------------------------------------------------
// Per-line reductions and normalisation
// ---------------------------------------------------------------------------------------------

void TMatrix::MeanVec(TDims Dim, TVector* Means) const {
  if (Means == nullptr || (Dim != dimX && Dim != dimY)) return;
  column_major::StoreInVector(*Means, column_major::LineMeans(FCells, Dim == dimY));
}

// Element k of DestVec reduces column k (orHoriz) or row k (orVert).
void TMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const {
  if (DestVec == nullptr) return;
  column_major::StoreInVector(*DestVec,
                              column_major::LineReductions(FCells, Orient == orVert, EdgeOp));
}

void TMatrix::MeanCenterColumns(TVector* Means) {
  MeanCenterLines(false, Means);
}

void TMatrix::MeanCenterRows(TVector* Means) {
  MeanCenterLines(true, Means);
}

void TMatrix::StandardizeColumns(TVector* Means, TVector* StdDevs) {
  StandardizeLines(false, Means, StdDevs);
}

void TMatrix::StandardizeRows(TVector* Means, TVector* StdDevs) {
  StandardizeLines(true, Means, StdDevs);
}

void TMatrix::QNormalizeColumns(double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  QNormalizeLines(false, RefQuant, Medians, QuantDiffs);
}

void TMatrix::QNormalizeRows(double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  QNormalizeLines(true, RefQuant, Medians, QuantDiffs);
}

// Subtracts each line's mean; Means is sized to the number of lines and receives them.
void TMatrix::MeanCenterLines(bool Rows, TVector* Means) {
  if (Means != nullptr) Means->Resize(Rows ? NrOfRows() : NrOfColumns());
  NormalizeLines(
      *this, Rows,
      [this](TLineRange line) {
        double mean = 0, variance = 0;
        MeanVar(line.LowCol, line.LowRow, line.HighCol, line.HighRow, mean, variance);
        return TLineShift{mean, 1, true};
      },
      Means, nullptr);
}

// Each line with a variance v > 0 becomes (x - mean)/sqrt(v).
void TMatrix::StandardizeLines(bool Rows, TVector* Means, TVector* StdDevs) {
  NormalizeLines(
      *this, Rows,
      [this](TLineRange line) {
        double mean = 0, variance = 0;
        MeanVar(line.LowCol, line.LowRow, line.HighCol, line.HighRow, mean, variance);
        return TLineShift{mean, std::sqrt(variance), variance > 0};
      },
      Means, StdDevs);
}

// Each line with d = abs(median - Percentile(RefQuant)) > 0 becomes (x - median)/d; both
// percentiles are the rank percentiles of the line.
void TMatrix::QNormalizeLines(bool Rows, double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  NormalizeLines(
      *this, Rows,
      [&](TLineRange line) {
        const double median = Percentile(50, line.LowCol, line.LowRow, line.HighCol, line.HighRow);
        const double diff = std::abs(
            median - Percentile(RefQuant, line.LowCol, line.LowRow, line.HighCol, line.HighRow));
        return TLineShift{median, diff, diff > 0};
      },
      Medians, QuantDiffs);
}

// ---------------------------------------------------------------------------------------------
// Histogram
// ---------------------------------------------------------------------------------------------

// Counts the cells of the normalised range into Histo (resized to the bin count); false, with
// nothing counted, for a nil Histo and for the bin layouts stats::HistogramBinCount refuses (a
// width <= 0, bounds that are not finite, more than 500 bins).
bool TMatrix::Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin,
                        double BinWidth, TIntVector* Histo, int& Underflow, int& Overflow,
                        int& MaxCnt) const {
  Underflow = Overflow = MaxCnt = 0;
  const int bins = stats::HistogramBinCount(FirstBin, LastBin, BinWidth);
  if (Histo == nullptr || bins == 0) return false;
  std::vector<int32_t> counts(bins);
  stats::THistogramCounter counter(FirstBin, LastBin, BinWidth, counts);
  RangeBlock(LoX, HiX, LoY, HiY).ForEachSegment([&](std::span<const double> cells) {
    for (double x : cells) counter.Add(x);
  });
  column_major::StoreInVector(*Histo, counts);
  Underflow = counter.Underflow();
  Overflow = counter.Overflow();
  MaxCnt = counter.MaxCnt();
  return true;
}

}  // namespace zeb
