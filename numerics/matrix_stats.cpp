// TMatrix: statistics and search over rectangular ranges of cells. The statistics themselves
// live in numerics/containers.h (stats::); this file hands them the cells of a range as a
// column block, without copying, and adds what only a matrix has (rank percentile, correlation
// of two matrices, dichotomising, search).
#include <algorithm>
#include <cmath>

#include "numerics/column_major.h"
#include "numerics/math1.h"
#include "numerics/matrix.h"

namespace zeb {

double TMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  return stats::Sum(RangeBlock(LoC, HiC, LoR, HiR));
}

double TMatrix::Trace() const {
  if (FNCol != FNRow) return 0;
  double sum = 0;
  for (int i = 1; i <= FNCol; ++i) sum += FMat[CellIndex(i, i)];
  return sum;
}

void TMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum,
                     double& Maximum) const {
  const stats::TMinMax extremes = stats::MinMax(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  Minimum = extremes.Min;
  Maximum = extremes.Max;
}

void TMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
                      double& Variance) const {
  const stats::TMeanVar mv = stats::MeanVar(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  Mean = mv.Mean;
  Variance = mv.Variance;
}

double TMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  const auto mean = stats::GeometricMean(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  if (!mean) RaiseError("negative argument passed to GeometricMean");
  return *mean;
}

double TMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  const auto mean = stats::HarmonicMean(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  if (!mean) RaiseError("negative or zero argument passed to HarmonicMean");
  return *mean;
}

void TMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                       double& Kurtosis) const {
  const stats::TSkewKurt sk = stats::SkewKurt(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  Skewness = sk.Skewness;
  Kurtosis = sk.Kurtosis;
}

void TMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                             double& Kurtosis) const {
  const stats::TSkewKurt sk = stats::SkewKurtSample(RangeBlock(LowCol, HighCol, LowRow, HighRow));
  Skewness = sk.Skewness;
  Kurtosis = sk.Kurtosis;
}

bool TMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                        double& Q3) const {
  stats::TQuartiles q;
  const bool ok =
      OnHeap([&] { return stats::Quartiles(RangeBlock(LowCol, HighCol, LowRow, HighRow), q); });
  Q1 = q.Q1;
  Q2 = q.Q2;
  Q3 = q.Q3;
  return ok;
}

double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  return Percentile(prob, LowCol, LowRow, HighCol, HighRow, 0);
}

double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                           int SampleSize) const {
  std::vector<double> work = OnHeap([&] {
    return column_major::PercentileWork(RangeBlock(LowCol, HighCol, LowRow, HighRow), SampleSize);
  });
  return column_major::RankPercentile(work, prob);
}

int TMatrix::CountValues(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow,
                         double RangeHigh) const {
  int count = 0;
  RangeBlock(LowCol, HighCol, LowRow, HighRow).ForEachSegment([&](std::span<const double> col) {
    for (double x : col) count += (x >= RangeLow && x <= RangeHigh) ? 1 : 0;
  });
  return count;
}

void TMatrix::Find(int LowCol, int HighCol, int LowRow, int HighRow, double Value, int& ColIx,
                   int& RowIx) const {
  ColIx = 0;
  RowIx = 0;
  const TColumnBlock<double> block = RangeBlock(LowCol, HighCol, LowRow, HighRow);
  double best = 0;
  for (int c = 0; c < block.NrCols; ++c) {
    for (int r = 0; r < block.NrRows; ++r) {
      const double distance =
          std::abs(block.Data[(block.FirstCol + c) * block.Stride + block.FirstRow + r] - Value);
      // The first cell is taken whatever it holds; after it only a strictly closer cell (or the
      // first real distance after NaN ones) wins.
      if (ColIx == 0 || distance < best || (std::isnan(best) && !std::isnan(distance))) {
        best = distance;
        ColIx = block.FirstCol + c + 1;
        RowIx = block.FirstRow + r + 1;
      }
    }
  }
}

// A column index outside the matrix, or a matrix without rows, gives 0.
int TMatrix::FindInSortedColumn(int Col, bool ColIsAscending, double Value) const {
  if (!IsValidIndex(Col, FNCol)) return 0;
  return FindInSorted(Column(Col), ColIsAscending, Value);
}

int TMatrix::Dichotomize(double Threshold, TBool2DArray& ResultArray) const {
  int count = 0;
  ResultArray.assign(FNCol, TBoolArray(FNRow));
  for (int c = 0; c < FNCol; ++c) {
    const std::span<const double> col = Column(c + 1);
    for (int r = 0; r < FNRow; ++r) {
      const bool above = col[r] > Threshold;
      ResultArray[c][r] = above;
      count += above ? 1 : 0;
    }
  }
  return count;
}

// The Pearson coefficient over all cells. The sums of squares and products are taken about the
// means (two passes), so a large common offset does not cancel away the information; a matrix
// whose cells are all equal has no spread and gives 0.
double TMatrix::Correlate(const TMatrix* OtherMat) const {
  if (OtherMat == nullptr || OtherMat->FNCol != FNCol || OtherMat->FNRow != FNRow)
    RaiseError("matrices do not match");
  const size_t n = CellCount();
  if (n <= 2) return 0;
  const std::span<const double> x(FMat.data(), n), y(OtherMat->FMat.data(), n);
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
