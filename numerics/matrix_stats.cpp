// TMatrix: statistics and search over rectangular ranges of cells. The statistics themselves
// live in numerics/containers.h (stats::); this file hands them the cells of a range as a
// column block, without copying, and adds what only a matrix has (rank percentile, correlation
// of two matrices, dichotomising, search).
#include <algorithm>
#include <cmath>

#include "numerics/detail/column_major.h"
#include "numerics/math1.h"
#include "numerics/matrix.h"

namespace zeb {

double TMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  return stats::Sum(RangeBlock(LoC, HiC, LoR, HiR));
}

double TMatrix::Trace() const {
  return FCells.Trace();
}

void TMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum,
                     double& Maximum) const {
  column_major::PutMinMax(stats::MinMax(RangeBlock(LowCol, HighCol, LowRow, HighRow)), Minimum,
                          Maximum);
}

void TMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
                      double& Variance) const {
  column_major::PutMeanVar(stats::MeanVar(RangeBlock(LowCol, HighCol, LowRow, HighRow)), Mean,
                           Variance);
}

double TMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return column_major::CheckedMean(
      *this, stats::GeometricMean(RangeBlock(LowCol, HighCol, LowRow, HighRow)),
      "negative argument passed to GeometricMean");
}

double TMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  return column_major::CheckedMean(
      *this, stats::HarmonicMean(RangeBlock(LowCol, HighCol, LowRow, HighRow)),
      "negative or zero argument passed to HarmonicMean");
}

void TMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                       double& Kurtosis) const {
  column_major::PutSkewKurt(stats::SkewKurt(RangeBlock(LowCol, HighCol, LowRow, HighRow)), Skewness,
                            Kurtosis);
}

void TMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                             double& Kurtosis) const {
  column_major::PutSkewKurt(stats::SkewKurtSample(RangeBlock(LowCol, HighCol, LowRow, HighRow)),
                            Skewness, Kurtosis);
}

bool TMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                        double& Q3) const {
  return OnHeap([&] {
    return column_major::PutQuartiles(RangeBlock(LowCol, HighCol, LowRow, HighRow), Q1, Q2, Q3);
  });
}

double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  return Percentile(prob, LowCol, LowRow, HighCol, HighRow, 0);
}

double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                           int SampleSize) const {
  return column_major::RangePercentile(*this, RangeBlock(LowCol, HighCol, LowRow, HighRow), prob,
                                       SampleSize);
}

int TMatrix::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow,
                         double RangeHigh) const {
  return FCells.CountValues(LowCol, HighCol, LowRow, HighRow, RangeLow, RangeHigh);
}

void TMatrix::Find(int LowCol, int HighCol, int LowRow, int HighRow, double Value, int& ColIx,
                   int& RowIx) const {
  FCells.Find(LowCol, HighCol, LowRow, HighRow, Value, ColIx, RowIx);
}

// A column index outside the matrix, or a matrix without rows, gives 0.
int TMatrix::FindInSortedColumn(int Col, bool ColIsAscending, double Value) const {
  return FindInSorted(Column(Col), ColIsAscending, Value);
}

int TMatrix::Dichotomize(double Threshold, TBool2DArray& ResultArray) const {
  return OnHeap([&] { return FCells.Dichotomize(Threshold, ResultArray); });
}

// The Pearson coefficient over all cells. The sums of squares and products are taken about the
// means (two passes), so a large common offset does not cancel away the information; a matrix
// whose cells are all equal has no spread and gives 0.
double TMatrix::Correlate(const TMatrix* OtherMat) const {
  if (OtherMat == nullptr || OtherMat->NrOfColumns() != NrOfColumns() ||
      OtherMat->NrOfRows() != NrOfRows())
    RaiseError("matrices do not match");
  const size_t n = CellCount();
  if (n <= 2) return 0;
  const std::span<const double> x(FCells.Data(), n), y(OtherMat->FCells.Data(), n);
  const stats::TMinMax rangeX = stats::MinMax(x), rangeY = stats::MinMax(y);
  if (rangeX.Min == rangeX.Max || rangeY.Min == rangeY.Max) return 0;
  const double meanX = stats::Sum(x) / static_cast<double>(n);
  const double meanY = stats::Sum(y) / static_cast<double>(n);
  double sxx = 0, syy = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    const double dx = x[i] - meanX, dy = y[i] - meanY;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  if (sxx == 0 || syy == 0) return 0;
  return sxy / std::sqrt(std::abs(sxx * syy));
}

}  // namespace zeb
