// One-dimensional arrays of numbers as components: TVector (doubles) and TIntVector (32-bit
// integers), with arithmetic, statistics, search, sorting, integration and persistence.
//
// Elements are addressed 1 ... NrOfElem. A vector always holds at least one element; a new one
// holds a single 0 and is IsEmpty. Reading outside 1 ... NrOfElem gives 0 and writing there is
// ignored. Ranges (LowElem, HighElem) are normalised by MakeValidElemRange: both 0 select the
// whole vector, otherwise each bound is limited to 1 ... NrOfElem and the pair is ordered.
//
// Events. OnChange fires from Changed after every change a routine makes. Where a routine stores
// many elements "element by element" (Clone, CopyFrom, CopyFromArray, the loaders), a handler,
// if one is assigned, sees one OnChange per element stored, just after that element changed;
// an unassigned OnChange costs nothing but a test per element.
//
// Statistics use the shared kernels of numerics/containers.h: the variance is computed in two
// passes (one element: 0, two elements: their true sample variance), PearsonCorrCoeff works on
// the deviations from the means, Quartiles keeps Q1 <= Q2 <= Q3 for every size, and Histogram
// counts every value of the binned range (a sliver beyond the last full bin goes to that bin).
//
// Integer vectors. Sums, dot products and correlations are accumulated exactly in a wider
// integer type (64 bits for sums, 128 bits for sums of products); a result
// outside the range of Integer raises EZEBVectorError rather than wrapping. Element-wise
// operations whose result does not fit (SMult, Add, Subtract, AbsVal of -2^31) raise the same
// error before any element is changed.
//
// Untrusted input. The loaders check the indices and counts they read against what the stream
// or file can hold before the vector is resized or any element is written; a stream or file
// that cannot hold its claimed data is refused (false), leaving the vector as it was. Indices
// must satisfy 1 <= first <= last. When AdjustVectorSize asks to grow the vector to the last
// index, the part in front of the stored range may be at most as long as the range itself
// (saving elements 5 ... 10 and loading them into a new vector works; a single element stored
// at index 2·10^9 does not make the vector allocate 16 GB).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zebbase.h"
#include "platform/component.h"
#include "platform/stream.h"

namespace zeb {

class EZEBVectorError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

enum TIntegMethod : uint8_t { imSimple, imTrapezoidal, imSimpson };

// What TVector and TIntVector share; T is double or int32_t.
template <class T>
class TVectorOf : public TComponent {
 public:
  using TElem = T;

  explicit TVectorOf(TComponent* AOwner);

  // From a vector of the same element type: size, IsEmpty, the elements and both event
  // handlers (no OnChange). Anything else: the platform's assignment.
  void Assign(TPersistent* Source) override;

  // Properties.
  int NrOfElem() const { return static_cast<int>(FVec.size()); }
  void SetNrOfElem(int NE);  // values <= 0 are ignored
  T Elem(int Index) const { return GetVal(Index); }
  void SetElem(int Index, T Value) { SetVal(Index, Value); }
  bool IsEmpty() const { return FIsEmpty; }
  void SetIsEmpty(bool Value) { FIsEmpty = Value; }
  double Leng() const { return CalcVecLeng(); }

  TNotifyEvent OnChange;
  TSortExchgEvent OnSortExchange;  // ExchgWhat 0, index1, index2, 0, 0

  // The elements, element 1 first (read only; the vector keeps its storage).
  std::span<const T> Elements() const { return FVec; }

  // Size. NE = size: true; NE <= 0: false; else new elements are 0, Changed, true.
  bool Resize(int NE);

  T GetVal(int Index) const {
    return Index >= 1 && Index <= NrOfElem() ? FVec[static_cast<size_t>(Index) - 1] : T(0);
  }
  void SetVal(int Index, T Value) {
    if (Index < 1 || Index > NrOfElem()) return;
    FVec[static_cast<size_t>(Index) - 1] = Value;
    FIsEmpty = false;
    Changed();
  }

  void MakeValidElemRange(int& LowElem, int& HighElem) const;

  void Clear();
  void Fill(T Value);
  void AbsVal();
  void SMult(T Scalar);
  void Add(const TVectorOf* OtherVec);
  void Subtract(const TVectorOf* OtherVec);
  T DotProduct(const TVectorOf* OtherVec) const;
  double EuclideanDistance(const TVectorOf* OtherVec) const;
  double PearsonCorrCoeff(const TVectorOf* OtherVec) const;
  // Σ x_i·y_(i - ElemShift) over the overlap lo = max(1, ElemShift + 1) ...
  // hi = min(NrOfElem, ElemShift + OtherVec.NrOfElem); 0 when lo >= hi or OtherVec is nil.
  T Correlate(const TVectorOf* OtherVec, int ElemShift) const;
  double CalcVecLeng() const;

  void MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum) const;
  void MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum, int& MinIx, int& MaxIx) const;
  T Sum(int LowElem, int HighElem) const;
  void MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const;
  double GeometricMean(int LowElem, int HighElem) const;
  double HarmonicMean(int LowElem, int HighElem) const;
  void SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  void SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  T Mode(int LowElem, int HighElem) const;
  double Percentile(double prob, int LowElem, int HighElem) const;
  bool Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const;

  // Index of the element closest to Value (the first on ties).
  int Find(int LowElem, int HighElem, T Value) const;
  // Binary search of a sorted vector: the index holding Value, else the closer of the two
  // indices that enclose it (the higher one on equal distance).
  int FindInSortedVector(bool Ascending, T Value) const;
  // True when every element equals v1 or v2 (v1 = x_1, v2 the first other value, or v1).
  // Fewer than 2 elements: false with v1 = v2 = 0.
  bool IsDichotomous(T& v1, T& v2) const;

  void SortElems(bool Ascending, int RangeFirst, int RangeLast);
  void Mirror();
  // A uniformly random permutation (Fisher-Yates) drawn from the platform generator, which is
  // not reseeded; no OnChange.
  void ShuffleElems();

  void Clone(const TVectorOf* VecSource);
  void CopyFrom(const TVectorOf* VecSource, int SourceElemLo, int SourceElemHi, int DestElem);
  void CopyToArray(std::vector<T>& DestArray, int LowElem, int HighElem) const;
  // SrcArray[i] goes to element Elem + i (elements outside the vector are skipped); no resizing.
  void CopyFromArray(std::span<const T> SrcArray, int Elem);

  // Fingerprint of the elements: one CRC-32 per byte of the little-endian element image.
  std::string CRCofData() const;

  // Binary form: first index, last index and the elements, all little-endian (10-byte extended
  // reals for TVector, 4-byte integers for TIntVector). The memory-stream overload creates the
  // stream when OutStream is nil (the caller owns it); a nil TStream* writes nothing.
  void SaveToStream(TStream* OutStream, int LowElem, int HighElem) const;
  void SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const;
  bool LoadFromStream(TStream* InStream, bool AdjustVectorSize);

  // Text form: "first last" on line 1, then one value per line.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize);

  // One-column ASC files (0 or a negative ASC result code).
  int ImportASC(const std::string& FName, std::string& Comment);

 protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  void AssignTo(TPersistent* Dest) override;

  bool WriteTextFile(int FirstElem, int LastElem, const std::string& FileName,
                     std::string (*Format)(T Value, int Precision), int Precision) const;
  int WriteASC(const std::string& FName, const std::string& Comment,
               const std::string& DefaultComment, std::string (*Format)(T Value, int Precision),
               int Precision) const;
  // Raises EZEBVectorError with the component frame.
  [[noreturn]] void Fail(std::string_view Problem) const;
  void RequireSameSize(const TVectorOf* OtherVec) const;
  // A sum accumulated in a wider type as an element value; for integers a value outside the
  // Integer range raises "result of <Routine> exceeds the Integer range".
  template <class S>
  T CheckedResult(S Value, std::string_view Routine) const;
  // Whether a loader that read the indices First ... Last may resize the vector to Last.
  bool MayGrowTo(int First, int Last) const;
  // The normalised range as a span of the elements.
  std::span<const T> RangeOf(int LowElem, int HighElem) const;

  std::vector<T> FVec;
  bool FIsEmpty = true;
};

extern template class TVectorOf<double>;
extern template class TVectorOf<int32_t>;

class TIntVector;

class TVector : public TVectorOf<double> {
 public:
  explicit TVector(TComponent* AOwner) : TVectorOf<double>(AOwner) {}

  void SetLeng(double x) { SetVecLeng(x); }
  // Scales to length x when the length is > 0 (then OnChange); a zero vector stays.
  void SetVecLeng(double x);

  void FillRandomUniform(double RangeLow, double RangeHigh);
  void FillRandomGauss(double Mean, double StdDev);

  // Subtracts the mean from every element and returns it (no OnChange).
  double MeanCenter();
  // mean and standard deviation of all elements; with stddev > 0 the elements become
  // (x - mean)/stddev (no OnChange).
  void Standardize(double& mean, double& stddev);
  // Median := Percentile(50); QuantDiff := abs(Median - Percentile(RefQuant)); with
  // QuantDiff > 0 the elements become (x - Median)/QuantDiff (no OnChange).
  void QNormalize(double RefQuant, double& Median, double& QuantDiff);

  // Counts the elements FirstElem ... LastElem (indices outside the vector read 0) into
  // Round(abs(LastBin - FirstBin)/BinWidth) + 1 bins of Histo. False (nothing counted) when
  // that exceeds 500 bins, when BinWidth <= 0 or a bound is not finite, or Histo is nil.
  bool Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin, double BinWidth,
                 TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const;

  // Integral over the element positions 1 ... N (spacing 1) between BoundLow and BoundHigh.
  double Integrate(double BoundLow, double BoundHigh, TIntegMethod Method) const;

  // Precision: -1 exponent notation in 13 characters, -2 in 26 characters, otherwise that many
  // decimals (at most 20; below -2 counts as 2).
  bool StoreOnFile(int FirstElem, int LastElem, int Precision, const std::string& FileName) const;
  using TVectorOf<double>::LoadFromFile;
  // AutoDetect: a plain list of numbers separated by white space; with AdjustVectorSize the
  // vector is sized to the number of non-empty lines holding a digit.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect);
  // 0, or -1 when the file cannot be created.
  int ExportAsASC(const std::string& FName, int Precision, const std::string& Comment) const;
};

class TIntVector : public TVectorOf<int32_t> {
 public:
  explicit TIntVector(TComponent* AOwner) : TVectorOf<int32_t>(AOwner) {}

  // Index of the first element equal to value, 0 if none.
  int FindExact(int LowElem, int HighElem, int value) const;

  // Integer bins: BinWidth <= 0 counts as 1; (abs(LastBin - FirstBin) div BinWidth) + 1 bins; a
  // bin count outside 1 ... 500 raises EZEBVectorError. False only for a nil Histo.
  bool Histogram(int FirstElem, int LastElem, int FirstBin, int LastBin, int BinWidth,
                 TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const;

  bool StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const;
  int ExportAsASC(const std::string& FName, const std::string& Comment) const;
};

}  // namespace zeb
