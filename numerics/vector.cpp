/*
 * Holds a component's vector of double or int32 elements, addressed from 1 (element i lives in
 * FVec[i - 1]), with element-wise arithmetic, range statistics, search, sorting, copies, a binary
 * stream form, a plain text form and ASC files; TVector and TIntVector add the type-specific
 * parts. Methods that change element values mostly end with Changed(). Integer results are first
 * formed in int64 or __int128 and checked against the int32 range, so a failed check throws
 * through Fail before any element changes. Both loaders check the header and the amount of data
 * against MayGrowTo before resizing. Both histogram methods count through FillHistogram.
 */
#include "numerics/vector.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "core/filesys.h"
#include "core/streams.h"
#include "core/stringl.h"
#include "numerics/containers.h"
#include "numerics/detail/combsort.h"
#include "numerics/math1.h"
#include "platform/ascii.h"
#include "platform/random.h"
#include "platform/textfile.h"

namespace zeb {

namespace {

// Selects the integer branches at compile time; the explicit instantiations at the end make double
// and int32_t the only element types.
template <class T>
constexpr bool IsIntElem = std::is_same_v<T, int32_t>;

// ---------------------------------------------------------------------------------------------
// Integer results that must fit into an Integer
// ---------------------------------------------------------------------------------------------

bool FitsInt32(__int128 v) {
  // Takes __int128 so that both int64 products and the 128-bit sums of ProductSum can be checked
  // without narrowing first.
  return v >= INT32_MIN && v <= INT32_MAX;
}

// ---------------------------------------------------------------------------------------------
// Text tokens and lines of the plain text forms
// ---------------------------------------------------------------------------------------------

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The next line of Text (CR LF, LF or CR end a line); false at the end of the text.
bool NextLine(std::string_view& Text, std::string_view& Line) {
  if (Text.empty()) return false;
  const size_t end = Text.find_first_of("\r\n");
  Line = Text.substr(0, end);
  // The last line has no line end: it is taken whole and Text is emptied, so the next call returns
  // false.
  if (end == std::string_view::npos) {
    Text = {};
  } else {
    // CR followed by LF counts as one line end, while a lone CR or LF is one end by itself;
    // "a\r\nb" gives "a", "b" and "a\n\nb" gives "a", "", "b".
    const size_t skip = Text[end] == '\r' && end + 1 < Text.size() && Text[end + 1] == '\n' ? 2 : 1;
    Text.remove_prefix(end + skip);
  }
  return true;
}

// The next white-space separated token of Text; false when only white space is left.
bool NextToken(std::string_view& Text, std::string_view& Token) {
  size_t b = 0;
  while (b < Text.size() && IsAsciiSpace(Text[b])) ++b;
  if (b == Text.size()) return false;
  size_t e = b;
  while (e < Text.size() && !IsAsciiSpace(Text[e])) ++e;
  Token = Text.substr(b, e - b);
  // Only the leading spaces and the token are removed; the separator after it is skipped by the
  // next call.
  Text.remove_prefix(e);
  return true;
}

// A whole token as a number of the element type: an optional sign, then a decimal number
// ('.' as separator, exponent allowed, NAN/INF as the writers spell them) for doubles, or
// digits within the Integer range for integers.
template <class T>
bool ParseToken(std::string_view Token, T& Value) {
  if constexpr (IsIntElem<T>) {
    const std::optional<int32_t> parsed = ParseIntegerToken<int32_t>(Token);
    // On failure Value keeps its previous content, so callers can leave the element untouched.
    Value = parsed.value_or(Value);
    return parsed.has_value();
  } else {
    // from_chars does not accept a leading '+', so one is dropped; "+-5" keeps its '+' and fails
    // as a whole.
    if (Token.size() > 1 && Token.front() == '+' && Token[1] != '-') Token.remove_prefix(1);
    const char* end = Token.data() + Token.size();
    const auto result = std::from_chars(Token.data(), end, Value);
    // The whole token must be consumed: "1.5x" is rejected, not read as 1.5.
    return result.ec == std::errc() && result.ptr == end;
  }
}

// The contents of a file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& FileName) {
  try {
    TFileStream f(FileName, fmOpenRead | fmShareDenyNone);
    const int64_t size = f.Size();
    std::string bytes(static_cast<size_t>(size), '\0');
    // A short read gives nothing rather than partial content.
    if (f.Read(bytes.data(), size) != size) return std::nullopt;
    return bytes;
  } catch (const Exception&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------------
// Number texts of the writers
// ---------------------------------------------------------------------------------------------

std::string StoredRealText(double x, int Precision) {
  // Precision above 20 is capped at 20.
  if (Precision > 20) Precision = 20;
  if (Precision < -2) Precision = 2;
  // Precision -1 and -2 select scientific notation with 13 or 26 digits; the other values go to
  // strff with Precision as its last argument.
  if (Precision == -1) return ScientificText(x, 13);
  if (Precision == -2) return ScientificText(x, 26);
  return strff(x, 1, Precision);
}

// The precision argument is ignored; it is there only to match the Format signature of
// WriteTextFile and WriteASC.
std::string PlainIntText(int32_t x, int) {
  return std::to_string(x);
}

std::string ASCRealText(double x, int Precision) {
  return strff(x, 12, Precision);
}

// ---------------------------------------------------------------------------------------------
// Binary element images
// ---------------------------------------------------------------------------------------------

// An index as stored in the stream, an image of the element type. False when it cannot be read
// or does not stand for an Integer.
template <class T>
bool ReadStreamIndex(TStream& Stream, int& Index) {
  std::array<uint8_t, TStreamImage<T>::Size> image;
  if (Stream.Read(image.data(), TStreamImage<T>::Size) != TStreamImage<T>::Size) return false;
  // The bytes are consumed even when the image is rejected; the caller then gives up without
  // restoring the stream position.
  const std::optional<int> index = TStreamImage<T>::Index(image.data());
  if (!index) return false;
  Index = *index;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TVectorOf: construction, size, events
// ---------------------------------------------------------------------------------------------

template <class T>
TVectorOf<T>::TVectorOf(TComponent* AOwner) : TComponent(AOwner), FVec(1, T(0)) {}

// Copies the elements, the emptiness flag and both event handlers from a vector of the same
// element type; no Changed() is raised here. Any other source goes to TComponent::Assign.
template <class T>
void TVectorOf<T>::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TVectorOf<T>*>(Source)) {
    FVec = source->FVec;
    FIsEmpty = source->FIsEmpty;
    OnChange = source->OnChange;
    OnSortExchange = source->OnSortExchange;
    return;
  }
  TComponent::Assign(Source);
}

template <class T>
void TVectorOf<T>::AssignTo(TPersistent* Dest) {
  // Copying to another vector of the same type runs through its Assign, so both directions behave
  // alike.
  if (auto* dest = dynamic_cast<TVectorOf<T>*>(Dest)) {
    dest->Assign(this);
    return;
  }
  TComponent::AssignTo(Dest);
}

template <class T>
void TVectorOf<T>::Fail(std::string_view Problem) const {
  // Always throws; callers place code after Fail on the understanding that it does not return.
  throw EZEBVectorError(ComponentErrorMessage(Name(), Problem));
}

template <class T>
void TVectorOf<T>::SetNrOfElem(int NE) {
  // Non-positive sizes are ignored without an error.
  if (NE > 0 && NE != NrOfElem()) Resize(NE);
}

template <class T>
bool TVectorOf<T>::Resize(int NE) {
  if (NE == NrOfElem()) return true;
  // Sizes below one are refused, which keeps at least one element in FVec from the constructor on.
  if (NE <= 0) return false;
  try {
    // New elements are zero and existing ones are kept; a size beyond max_size (length_error) is
    // reported the same way as a failed allocation.
    FVec.resize(static_cast<size_t>(NE), T(0));
  } catch (const std::bad_alloc&) {
    Fail("not enough memory");
  } catch (const std::length_error&) {
    Fail("not enough memory");
  }
  // Changed() is raised only when the size really changed.
  Changed();
  return true;
}

template <class T>
void TVectorOf<T>::MakeValidElemRange(int& LowElem, int& HighElem) const {
  MakeValidRange(LowElem, HighElem, NrOfElem());
}

template <class T>
std::span<const T> TVectorOf<T>::RangeOf(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  // Element LowElem sits at FVec[LowElem - 1] and the span holds HighElem - LowElem + 1 elements;
  // the range 3..5 gives FVec[2], FVec[3], FVec[4].
  return std::span<const T>(FVec).subspan(static_cast<size_t>(LowElem) - 1,
                                          static_cast<size_t>(HighElem - LowElem + 1));
}

// A loader sized by its input grows the vector to the last index it read only when the gap in
// front of the stored range is no longer than the range itself: the allocation stays within
// twice the data the input actually holds.
template <class T>
bool TVectorOf<T>::MayGrowTo(int First, int Last) const {
  // Example: First = 1000, Last = 1500 has a gap of 999 before a range of 501 and is refused
  // unless the vector already reaches 1500; First = 400, Last = 800 (gap 399, range 401) may grow.
  // int64 keeps Last - First + 1 from overflowing near INT32_MAX.
  return Last <= NrOfElem() || int64_t{First} - 1 <= int64_t{Last} - First + 1;
}

template <class T>
template <class S>
T TVectorOf<T>::CheckedResult(S Value, std::string_view Routine) const {
  // For integers S is the wide int64 or __int128 sum, and an out-of-range result throws instead of
  // wrapping; for doubles the value is returned as it is.
  if constexpr (IsIntElem<T>) {
    if (!FitsInt32(Value)) Fail("result of " + std::string(Routine) + " exceeds the Integer range");
    return static_cast<T>(Value);
  } else {
    return Value;
  }
}

template <class T>
void TVectorOf<T>::RequireSameSize(const TVectorOf* OtherVec) const {
  // A null vector counts as a size mismatch.
  if (OtherVec == nullptr || OtherVec->NrOfElem() != NrOfElem())
    Fail("vectors have different dimensions");
}

// ---------------------------------------------------------------------------------------------
// Element-wise changes
// ---------------------------------------------------------------------------------------------

template <class T>
void TVectorOf<T>::Clear() {
  std::fill(FVec.begin(), FVec.end(), T(0));
  // Size is kept; the elements become zero and the vector is marked empty until a fill or load.
  FIsEmpty = true;
  Changed();
}

template <class T>
void TVectorOf<T>::Fill(T Value) {
  std::fill(FVec.begin(), FVec.end(), Value);
  FIsEmpty = false;
  Changed();
}

template <class T>
void TVectorOf<T>::AbsVal() {
  if constexpr (IsIntElem<T>) {
    // -INT32_MIN has no int32 value, so this is checked before the loop below, leaving the vector
    // unchanged on failure.
    if (std::find(FVec.begin(), FVec.end(), INT32_MIN) != FVec.end())
      Fail("integer overflow in AbsVal");
  }
  for (T& x : FVec) x = x < 0 ? -x : x;
  Changed();
}

template <class T>
void TVectorOf<T>::SMult(T Scalar) {
  if constexpr (IsIntElem<T>) {
    // Every product is checked in int64 before the first element changes: 100000 * 30000 = 3e9
    // exceeds INT32_MAX and throws with the vector intact.
    for (T x : FVec)
      if (!FitsInt32(static_cast<int64_t>(x) * Scalar)) Fail("integer overflow in SMult");
  }
  for (T& x : FVec) x *= Scalar;
  Changed();
}

namespace {

// x_i := op(x_i, y_i). Integer results are all checked first, so that an overflow changes
// nothing; false then.
template <class T, class Op>
bool CombineElements(std::vector<T>& x, const std::vector<T>& y, Op op) {
  if constexpr (IsIntElem<T>) {
    // The transparent std::plus<> and std::minus<> compute in int64 here, so the check sees the
    // true result; the sizes are equal because the callers call RequireSameSize first.
    for (size_t i = 0; i < x.size(); ++i)
      if (!FitsInt32(op(int64_t{x[i]}, int64_t{y[i]}))) return false;
  }
  // Reached only when every integer result fits, so the cast never truncates for int32; for
  // doubles it is a no-op.
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<T>(op(x[i], y[i]));
  return true;
}

}  // namespace

template <class T>
void TVectorOf<T>::Add(const TVectorOf* OtherVec) {
  RequireSameSize(OtherVec);
  if (!CombineElements(FVec, OtherVec->FVec, std::plus<>())) Fail("integer overflow in Add");
  Changed();
}

template <class T>
void TVectorOf<T>::Subtract(const TVectorOf* OtherVec) {
  RequireSameSize(OtherVec);
  if (!CombineElements(FVec, OtherVec->FVec, std::minus<>())) Fail("integer overflow in Subtract");
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Products and correlations
// ---------------------------------------------------------------------------------------------

namespace {

// Σ x_i·y_i: four double accumulators, or an exact 128-bit sum for integers.
template <class T>
auto ProductSum(const T* x, const T* y, size_t n) {
  if constexpr (IsIntElem<T>) {
    __int128 sum = 0;
    // Each product is widened to int64 before multiplying and summed in __int128, so the integer
    // sum is exact.
    for (size_t i = 0; i < n; ++i) sum += static_cast<int64_t>(x[i]) * y[i];
    return sum;
  } else {
    // Four independent partial sums, combined pairwise at the end; the result can differ in the
    // last bits from a sequential sum.
    double a[4] = {0, 0, 0, 0};
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
      for (size_t l = 0; l < 4; ++l) a[l] += x[i + l] * y[i + l];
    // Leftover elements when n is not a multiple of four.
    for (; i < n; ++i) a[0] += x[i] * y[i];
    return (a[0] + a[1]) + (a[2] + a[3]);
  }
}

}  // namespace

template <class T>
T TVectorOf<T>::DotProduct(const TVectorOf* OtherVec) const {
  RequireSameSize(OtherVec);
  const auto sum = ProductSum(FVec.data(), OtherVec->FVec.data(), FVec.size());
  return CheckedResult(sum, "DotProduct");
}

template <class T>
double TVectorOf<T>::EuclideanDistance(const TVectorOf* OtherVec) const {
  // Throws directly with its own message, not through Fail, so the component name is not included.
  if (OtherVec == nullptr || OtherVec->NrOfElem() != NrOfElem())
    throw EZEBVectorError("EuclideanDistance: dimensions of vectors do not match");
  double sum = 0;
  for (size_t i = 0; i < FVec.size(); ++i) {
    const double d = static_cast<double>(FVec[i]) - static_cast<double>(OtherVec->FVec[i]);
    sum += d * d;
  }
  return std::sqrt(sum);
}

// Deviations from the means (two passes, with the rounding correction of MeanVar), so that
// constant vectors give Sxx = 0 and a large common offset costs no precision.
template <class T>
double TVectorOf<T>::PearsonCorrCoeff(const TVectorOf* OtherVec) const {
  // Fewer than two elements, a null vector or differing sizes give 0 rather than an error.
  if (OtherVec == nullptr || OtherVec->NrOfElem() != NrOfElem() || NrOfElem() < 2) return 0;
  const double n = static_cast<double>(FVec.size());
  const double mx = stats::Sum(FVec) / n, my = stats::Sum(OtherVec->FVec) / n;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (size_t i = 0; i < FVec.size(); ++i) {
    const double dx = FVec[i] - mx, dy = OtherVec->FVec[i] - my;
    sx += dx;
    sy += dy;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  // sx and sy would be zero in exact arithmetic; subtracting sx * sx / n removes the rounding
  // error of the computed means.
  sxx -= sx * sx / n;
  syy -= sy * sy / n;
  sxy -= sx * sy / n;
  // Written with ! so that NaN sums also give 0, like a constant vector with zero spread.
  if (!(sxx > 0) || !(syy > 0)) return 0;
  return sxy / std::sqrt(sxx * syy);
}

template <class T>
T TVectorOf<T>::Correlate(const TVectorOf* OtherVec, int ElemShift) const {
  if (OtherVec == nullptr) return 0;
  // Element i of this vector is paired with element i - ElemShift of OtherVec; lo and hi bound the
  // 1-based overlap. Sizes 5 and 5 with shift 2 give lo = 3, hi = 5 and the pairs (3,1), (4,2),
  // (5,3).
  const int64_t lo = std::max<int64_t>(1, int64_t{ElemShift} + 1);
  const int64_t hi = std::min<int64_t>(NrOfElem(), int64_t{ElemShift} + OtherVec->NrOfElem());
  // An overlap of a single element (lo == hi) also gives 0.
  if (lo >= hi) return 0;
  // Index lo - ElemShift of OtherVec is its FVec[lo - 1 - ElemShift].
  const auto sum = ProductSum(FVec.data() + (lo - 1), OtherVec->FVec.data() + (lo - 1 - ElemShift),
                              static_cast<size_t>(hi - lo + 1));
  return CheckedResult(sum, "Correlate");
}

// sqrt(Σx²); when the squares overflow or underflow, the sum is taken over x / max|x|.
template <class T>
double TVectorOf<T>::CalcVecLeng() const {
  const double sumSq = stats::SumOf(FVec, [](double x) { return x * x; }).Sum;
  // Overflow to infinity and results below DBL_MIN (underflow or an all-zero vector) fall through
  // to the scaled sum.
  if (std::isfinite(sumSq) && sumSq >= std::numeric_limits<double>::min()) return std::sqrt(sumSq);
  const stats::TMinMax mm = stats::MinMax(FVec);
  const double scale = std::max(std::fabs(mm.Min), std::fabs(mm.Max));
  // An all-zero vector gives 0 here; infinite or NaN elements keep the unscaled result.
  if (scale == 0 || !std::isfinite(scale)) return std::sqrt(sumSq);
  const double scaled =
      stats::SumOf(FVec, [scale](double x) { return (x / scale) * (x / scale); }).Sum;
  // Example: the single element 1e200 squares to infinity; scale = 1e200, the scaled sum is 1, and
  // the length is 1e200.
  return scale * std::sqrt(scaled);
}

// ---------------------------------------------------------------------------------------------
// Statistics over a range
// ---------------------------------------------------------------------------------------------

template <class T>
void TVectorOf<T>::MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum) const {
  const std::span<const T> r = RangeOf(LowElem, HighElem);
  if constexpr (IsIntElem<T>) {
    // Integer extremes are seeded with the opposite limits before FoldMinMax folds in the range.
    Minimum = INT32_MAX;
    Maximum = INT32_MIN;
    stats::FoldMinMax(r, Minimum, Maximum);
  } else {
    const stats::TMinMax mm = stats::MinMax(r);
    Minimum = mm.Min;
    Maximum = mm.Max;
  }
}

template <class T>
void TVectorOf<T>::MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum, int& MinIx,
                          int& MaxIx) const {
  MakeValidElemRange(LowElem, HighElem);
  // The extremes come first and the indices are then found by a second scan for equal values.
  MinMax(LowElem, HighElem, Minimum, Maximum);
  MinIx = MaxIx = LowElem;
  // The first index holding each extreme (all NaN: the first index).
  bool minFound = false, maxFound = false;
  // The scan stops as soon as both indices are known; NaN extremes never compare equal, so both
  // indices stay at LowElem.
  for (int i = LowElem; i <= HighElem && !(minFound && maxFound); ++i) {
    const T x = FVec[static_cast<size_t>(i) - 1];
    if (!minFound && x == Minimum) {
      MinIx = i;
      minFound = true;
    }
    if (!maxFound && x == Maximum) {
      MaxIx = i;
      maxFound = true;
    }
  }
}

template <class T>
T TVectorOf<T>::Sum(int LowElem, int HighElem) const {
  const std::span<const T> r = RangeOf(LowElem, HighElem);
  if constexpr (IsIntElem<T>) {
    // The int64 total cannot overflow for int32 elements, and only the final sum is checked:
    // INT32_MAX, 1, -1 sums to INT32_MAX and passes.
    int64_t sum = 0;
    for (T x : r) sum += x;
    return CheckedResult(sum, "Sum");
  } else {
    return stats::Sum(r);
  }
}

template <class T>
void TVectorOf<T>::MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const {
  const stats::TMeanVar mv = stats::MeanVar(RangeOf(LowElem, HighElem));
  Mean = mv.Mean;
  Variance = mv.Variance;
}

template <class T>
double TVectorOf<T>::GeometricMean(int LowElem, int HighElem) const {
  const std::optional<double> g = stats::GeometricMean(RangeOf(LowElem, HighElem));
  // stats::GeometricMean signals unusable input with an empty result, which becomes an
  // EZEBVectorError.
  if (!g) Fail("negative argument passed to GeometricMean");
  return *g;
}

template <class T>
double TVectorOf<T>::HarmonicMean(int LowElem, int HighElem) const {
  const std::optional<double> h = stats::HarmonicMean(RangeOf(LowElem, HighElem));
  if (!h) Fail("negative or zero argument passed to HarmonicMean");
  return *h;
}

template <class T>
void TVectorOf<T>::SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  const stats::TSkewKurt sk = stats::SkewKurt(RangeOf(LowElem, HighElem));
  Skewness = sk.Skewness;
  Kurtosis = sk.Kurtosis;
}

template <class T>
void TVectorOf<T>::SkewKurtSample(int LowElem, int HighElem, double& Skewness,
                                  double& Kurtosis) const {
  const stats::TSkewKurt sk = stats::SkewKurtSample(RangeOf(LowElem, HighElem));
  Skewness = sk.Skewness;
  Kurtosis = sk.Kurtosis;
}

template <class T>
T TVectorOf<T>::Mode(int LowElem, int HighElem) const {
  try {
    return static_cast<T>(stats::Mode(RangeOf(LowElem, HighElem)));
  } catch (const std::bad_alloc&) {
    Fail("not enough memory on heap");
  }
}

template <class T>
double TVectorOf<T>::Percentile(double prob, int LowElem, int HighElem) const {
  try {
    return stats::Percentile(RangeOf(LowElem, HighElem), prob);
  } catch (const std::bad_alloc&) {
    Fail("not enough memory on heap");
  }
}

template <class T>
bool TVectorOf<T>::Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const {
  stats::TQuartiles q;
  bool ok = false;
  try {
    ok = stats::Quartiles(RangeOf(LowElem, HighElem), q);
  } catch (const std::bad_alloc&) {
    Fail("not enough memory on heap");
  }
  // q is copied out even when Quartiles reports false.
  Q1 = q.Q1;
  Q2 = q.Q2;
  Q3 = q.Q3;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Search
// ---------------------------------------------------------------------------------------------

namespace {

template <class T>
double Distance(T a, T b) {
  // In double, so the difference of int32 extremes (about 4.3e9) cannot overflow.
  return std::fabs(static_cast<double>(a) - static_cast<double>(b));
}

}  // namespace

template <class T>
int TVectorOf<T>::Find(int LowElem, int HighElem, T Value) const {
  MakeValidElemRange(LowElem, HighElem);
  // Returns the index of the value nearest to Value, the first one on ties since the test is
  // strict; NaN distances never win, so all-NaN data give LowElem.
  int best = LowElem;
  double bestDistance = HUGE_VAL;
  for (int i = LowElem; i <= HighElem; ++i) {
    const double d = Distance(FVec[static_cast<size_t>(i) - 1], Value);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

template <class T>
int TVectorOf<T>::FindInSortedVector(bool Ascending, T Value) const {
  return FindInSorted(Elements(), Ascending, Value);
}

template <class T>
bool TVectorOf<T>::IsDichotomous(T& v1, T& v2) const {
  // v1 is the first value and v2 becomes the second distinct one; a third distinct value returns
  // false. [3,3,5,3,7]: v2 turns 5 at the third element, and 7 then fails. A single-valued vector
  // returns true with v1 == v2.
  v1 = v2 = 0;
  if (NrOfElem() < 2) return false;
  v1 = v2 = FVec[0];
  for (T x : FVec) {
    if (x == v1 || x == v2) continue;
    if (v2 != v1) return false;
    v2 = x;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Order
// ---------------------------------------------------------------------------------------------

template <class T>
void TVectorOf<T>::SortElems(bool Ascending, int RangeFirst, int RangeLast) {
  MakeValidElemRange(RangeFirst, RangeLast);
  // Ranges of fewer than two elements are left alone, without Changed().
  if (RangeLast - RangeFirst < 1) return;
  const auto first = FVec.begin() + (RangeFirst - 1), last = FVec.begin() + RangeLast;
  const TCombSortOptions options{TCombGapStart::CountLessOne, false};
  auto sort = [&](auto comp) {
    if (OnSortExchange) {
      // The positions CombSort reports relative to first are turned into vector indices by adding
      // RangeFirst before OnSortExchange sees them.
      CombSort(first, last, comp, options, [&](ptrdiff_t i, ptrdiff_t j) {
        OnSortExchange(this, 0, RangeFirst + static_cast<int>(i), RangeFirst + static_cast<int>(j),
                       0, 0);
      });
    } else {
      CombSort(first, last, comp, options);
    }
  };
  if (Ascending)
    sort(std::less<T>());
  else
    sort(std::greater<T>());
  Changed();
}

template <class T>
void TVectorOf<T>::Mirror() {
  std::reverse(FVec.begin(), FVec.end());
  Changed();
}

template <class T>
void TVectorOf<T>::ShuffleElems() {
  // Fisher-Yates from the end: element i is swapped with one chosen by Random(i + 1); size() - 1
  // relies on FVec never being empty.
  for (size_t i = FVec.size() - 1; i > 0; --i)
    std::swap(FVec[i], FVec[Random(static_cast<uint32_t>(i + 1))]);
}

// ---------------------------------------------------------------------------------------------
// Copies
// ---------------------------------------------------------------------------------------------

template <class T>
void TVectorOf<T>::Clone(const TVectorOf* VecSource) {
  if (VecSource == nullptr) return;
  // Cloning itself changes nothing and only raises Changed().
  if (VecSource == this) {
    Changed();
    return;
  }
  // Size first, then values, so every source element lands inside the vector.
  Resize(VecSource->NrOfElem());
  CopyFromArray(VecSource->FVec, 1);
  Changed();
}

template <class T>
void TVectorOf<T>::CopyFrom(const TVectorOf* VecSource, int SourceElemLo, int SourceElemHi,
                            int DestElem) {
  if (VecSource == nullptr) return;
  const int n = VecSource->NrOfElem();
  // Both bounds are clamped to the source and swapped when reversed: n = 10 with 0..15 copies
  // 1..10.
  SourceElemLo = std::clamp(SourceElemLo, 1, n);
  SourceElemHi = std::clamp(SourceElemHi, 1, n);
  if (SourceElemHi < SourceElemLo) std::swap(SourceElemLo, SourceElemHi);
  // A copy first: source and destination may be this vector with overlapping ranges.
  const std::vector<T> part(VecSource->FVec.begin() + (SourceElemLo - 1),
                            VecSource->FVec.begin() + SourceElemHi);
  // CopyFromArray drops the part of the copy that lands outside this vector.
  CopyFromArray(part, DestElem);
}

template <class T>
void TVectorOf<T>::CopyToArray(std::vector<T>& DestArray, int LowElem, int HighElem) const {
  const std::span<const T> r = RangeOf(LowElem, HighElem);
  DestArray.assign(r.begin(), r.end());
}

template <class T>
void TVectorOf<T>::CopyFromArray(std::span<const T> SrcArray, int Elem) {
  // Only the part of the array that lands inside the vector is visited.
  const int64_t first = std::max<int64_t>(0, 1 - int64_t{Elem});
  // Example: Elem = -1, five values, three elements: first = 2, last = min(5, 3 + 1 + 1) = 5, so
  // array items 2..4 go to elements 1..3. Elem = 2 gives items 0..1 into elements 2..3.
  const int64_t last =
      std::min<int64_t>(static_cast<int64_t>(SrcArray.size()), int64_t{NrOfElem()} - Elem + 1);
  for (int64_t i = first; i < last; ++i)
    SetVal(static_cast<int>(Elem + i), SrcArray[static_cast<size_t>(i)]);
}

template <class T>
std::string TVectorOf<T>::CRCofData() const {
  // The fingerprint covers the raw element values, sizeof(T) bytes each.
  TCRCFingerprint fingerprint(sizeof(T));
  fingerprint.AddAll(FVec);
  return fingerprint.Hex();
}

// ---------------------------------------------------------------------------------------------
// Binary stream form
// ---------------------------------------------------------------------------------------------

template <class T>
void TVectorOf<T>::SaveToStream(TStream* OutStream, int LowElem, int HighElem) const {
  if (OutStream == nullptr) return;
  MakeValidElemRange(LowElem, HighElem);
  using Image = TStreamImage<T>;
  // Layout: the images of LowElem and HighElem in the element type, then HighElem - LowElem + 1
  // element images, written in one call.
  constexpr size_t item = Image::Size;
  const auto count = static_cast<size_t>(HighElem - LowElem + 1);
  std::vector<uint8_t> image((count + 2) * item);
  Image::Put(static_cast<T>(LowElem), &image[0]);
  Image::Put(static_cast<T>(HighElem), &image[item]);
  for (size_t k = 0; k < count; ++k) Image::Put(FVec[LowElem - 1 + k], &image[(k + 2) * item]);
  OutStream->WriteBuffer(image.data(), static_cast<int64_t>(image.size()));
}

template <class T>
void TVectorOf<T>::SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const {
  // A null pointer is replaced by a new memory stream handed back through the reference; the
  // caller then holds it.
  if (OutStream == nullptr) OutStream = new TMemoryStream();
  SaveToStream(static_cast<TStream*>(OutStream), LowElem, HighElem);
}

template <class T>
bool TVectorOf<T>::LoadFromStream(TStream* InStream, bool AdjustVectorSize) {
  if (InStream == nullptr) return false;
  int first = 0, last = 0;
  if (!ReadStreamIndex<T>(*InStream, first) || !ReadStreamIndex<T>(*InStream, last)) return false;
  // The indices a writer produces, and the bytes they announce, before anything changes.
  if (first < 1 || last < first) return false;
  constexpr int64_t item = TStreamImage<T>::Size;
  const int64_t count = int64_t{last} - first + 1;
  // A header announcing more values than the stream still holds is refused before any resize or
  // allocation.
  if (InStream->Size() - InStream->Position() < count * item) return false;
  if (AdjustVectorSize && !MayGrowTo(first, last)) return false;
  if (AdjustVectorSize) Resize(last);
  // Without AdjustVectorSize the vector must already reach last.
  if (NrOfElem() < last) return false;
  std::vector<uint8_t> image(static_cast<size_t>(count * item));
  const int64_t got = InStream->Read(image.data(), count * item);
  // Only whole images are stored; after a short read the values read are kept and Changed() is
  // raised, but the result is false.
  for (int64_t k = 0; k < got / item; ++k)
    SetVal(static_cast<int>(first + k),
           TStreamImage<T>::Get(&image[static_cast<size_t>(k * item)]));
  Changed();
  return got == count * item;
}

// ---------------------------------------------------------------------------------------------
// Plain text form
// ---------------------------------------------------------------------------------------------

template <class T>
bool TVectorOf<T>::WriteTextFile(int FirstElem, int LastElem, const std::string& FileName,
                                 std::string (*Format)(T Value, int Precision),
                                 int Precision) const {
  // The file holds the range as its first line, then one Format text per element.
  MakeValidElemRange(FirstElem, LastElem);
  TTextFile f(FileName);
  try {
    f.Rewrite();
  } catch (const EInOutError&) {
    // Only failure to create the file returns false.
    return false;
  }
  try {
    f.WriteLn(std::to_string(FirstElem) + " " + std::to_string(LastElem));
    for (int i = FirstElem; i <= LastElem; ++i) f.WriteLn(Format(FVec[i - 1], Precision));
    f.Close();
  } catch (const EInOutError&) {
    // The file was created; a later write error is not reported.
  }
  return true;
}

template <class T>
bool TVectorOf<T>::LoadFromFile(const std::string& FileName, bool AdjustVectorSize) {
  const std::optional<std::string> content = ReadWholeFile(FileName);
  if (!content) return false;
  std::string_view text = *content, line;
  if (!NextLine(text, line)) return false;
  int pos = 1;
  // The header line holds the first and last index written by WriteTextFile.
  const int first = ScanDecimal(line, pos), last = ScanDecimal(line, pos);
  if (first < 1 || last < first) return false;
  // Each value takes at least one character and a line end (the last one may lack it).
  const int64_t count = int64_t{last} - first + 1;
  // Each value needs a character and a line end, except the last: three values need at least 5
  // characters, as in "1\n2\n3".
  if (2 * count - 1 > static_cast<int64_t>(text.size())) return false;
  if (AdjustVectorSize && !MayGrowTo(first, last)) return false;
  if (AdjustVectorSize) Resize(last);
  if (NrOfElem() < last) return false;
  // The loop ends early when the text runs out, leaving the remaining elements as they were.
  for (int i = first; i <= last && NextLine(text, line); ++i) {
    T value;
    // A line that does not parse leaves its element unchanged but still takes its index.
    if (ParseToken(Trimmed(line), value)) SetVal(i, value);
  }
  Changed();
  return true;
}

// ---------------------------------------------------------------------------------------------
// ASC files
// ---------------------------------------------------------------------------------------------

template <class T>
int TVectorOf<T>::WriteASC(const std::string& FName, const std::string& Comment,
                           const std::string& DefaultComment,
                           std::string (*Format)(T Value, int Precision), int Precision) const {
  TTextFile f(FName);
  try {
    f.Rewrite();
  } catch (const EInOutError&) {
    return -1;
  }
  TASCHeader header;
  header.Comment = Comment;
  // The file name is appended to the default comment.
  header.DefaultComment = DefaultComment + FName;
  header.NrColumns = 1;
  // One column with one row per element.
  header.NrRows = NrOfElem();
  try {
    WriteASCHeader(f, header);
    for (T x : FVec) f.WriteLn(Format(x, Precision));
    f.Close();
  } catch (const EInOutError&) {
    return -1;
  }
  return 0;
}

template <class T>
int TVectorOf<T>::ImportASC(const std::string& FName, std::string& Comment) {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path as ascFileNotFound instead of
  // throwing.
  if (!std::filesystem::is_regular_file(FName, ec)) return ascFileNotFound;
  int nrColumns = 0, nrRows = 0;
  bool rowAttributes = false, columnNames = false, rowNames = false, nominalVars = false;
  try {
    const int header = ReadHeaderOfASC(FName, Comment, nrColumns, nrRows, rowAttributes,
                                       columnNames, rowNames, nominalVars);
    if (header != ascOK) return header;
    // Only single-column files fit a vector.
    if (nrColumns > 1) return ascUnsuitable;
    // A row count of zero is ignored by Resize, which keeps at least one element.
    Resize(nrRows);
    TTextFile f(FName);
    f.Reset();
    SkipASCHeader(f);
    TASCBodyReader body(f);
    std::string name;
    // The column name is read only to move past it.
    if (columnNames) body.ReadName(name);
    int rowsRead = 0;
    while (rowsRead < nrRows && !body.AtEnd()) {
      double value = 0;
      // Attribute and row name precede the value on each row; the attribute is read into value and
      // then overwritten.
      if (rowAttributes && body.ReadAttribute(value) != ascOK) return ascBadAttribute;
      if (rowNames) body.ReadName(name);
      if (body.ReadValue(value) != ascOK) return ascBadValue;
      if constexpr (IsIntElem<T>) {
        // Integer vectors round each value to the nearest integer and refuse values outside the
        // int32 range.
        value = std::nearbyint(value);
        if (!(value >= INT32_MIN && value <= INT32_MAX)) return ascBadValue;
      }
      ++rowsRead;
      SetVal(rowsRead, static_cast<T>(value));
    }
    // A file with fewer rows than its header announces leaves the vector at the number of rows
    // read.
    if (rowsRead < nrRows) Resize(rowsRead);
  } catch (const EInOutError&) {
    // I/O errors while reading are reported as ascFileNotFound.
    return ascFileNotFound;
  }
  return ascOK;
}

// These explicit instantiations are the only element types the templates above are built for.
template class TVectorOf<double>;
template class TVectorOf<int32_t>;

namespace {

// Counts the elements FirstElem ... LastElem of Elems (indices outside read as 0) into Histo.
template <class T>
void FillHistogram(std::span<const T> Elems, int FirstElem, int LastElem, double FirstBin,
                   double LastBin, double BinWidth, int Bins, TIntVector& Histo, int& Underflow,
                   int& Overflow, int& MaxCnt) {
  // One count per bin; THistogramCounter fills it and tracks the values outside the bins.
  std::vector<int32_t> counts(static_cast<size_t>(Bins));
  stats::THistogramCounter counter(FirstBin, LastBin, BinWidth, counts);
  const int64_t size = static_cast<int64_t>(Elems.size());
  // Only indices inside the vector are read here.
  const int64_t inFirst = std::max<int64_t>(FirstElem, 1),
                inLast = std::min<int64_t>(LastElem, size);
  for (int64_t i = inFirst; i <= inLast; ++i) counter.Add(Elems[static_cast<size_t>(i) - 1]);
  const int64_t all = std::max<int64_t>(0, int64_t{LastElem} - FirstElem + 1);
  const int64_t inside = std::max<int64_t>(0, inLast - inFirst + 1);
  // Indices outside the vector count as the value 0, added in one call: size 5 with FirstElem 3,
  // LastElem 8 reads 3..5 and adds three zeros.
  if (all > inside) counter.Add(0, all - inside);
  // Histo is sized and zeroed before the counts are copied in.
  Histo.Resize(Bins);
  Histo.Clear();
  Histo.CopyFromArray(counts, 1);
  Underflow = counter.Underflow();
  Overflow = counter.Overflow();
  MaxCnt = counter.MaxCnt();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TVector
// ---------------------------------------------------------------------------------------------

void TVector::SetVecLeng(double x) {
  const double length = CalcVecLeng();
  // A zero or NaN length leaves the vector unchanged.
  if (!(length > 0)) return;
  // Example: (3, 4) has length 5; x = 10 gives factor 2 and (6, 8).
  const double factor = x / length;
  for (double& v : FVec) v *= factor;
  Changed();
}

void TVector::FillRandomUniform(double RangeLow, double RangeHigh) {
  for (double& v : FVec) v = RangeLow + Random() * (RangeHigh - RangeLow);
  FIsEmpty = false;
  Changed();
}

void TVector::FillRandomGauss(double Mean, double StdDev) {
  for (double& v : FVec) v = GRandom() * StdDev + Mean;
  FIsEmpty = false;
  Changed();
}

double TVector::MeanCenter() {
  const double mean = stats::MeanVar(FVec).Mean;
  for (double& v : FVec) v -= mean;
  return mean;
}

void TVector::Standardize(double& mean, double& stddev) {
  const stats::TMeanVar mv = stats::MeanVar(FVec);
  mean = mv.Mean;
  stddev = std::sqrt(mv.Variance);
  // A constant vector (stddev 0) keeps its values, yet mean and stddev are still reported.
  if (stddev > 0)
    for (double& v : FVec) v = (v - mean) / stddev;
}

void TVector::QNormalize(double RefQuant, double& Median, double& QuantDiff) {
  Median = Percentile(50, 0, 0);
  // QuantDiff is the distance from the median to the RefQuant percentile: median 10 and percentile
  // 6 give 4, and a value of 14 becomes 1.
  QuantDiff = std::fabs(Median - Percentile(RefQuant, 0, 0));
  if (QuantDiff > 0)
    for (double& v : FVec) v = (v - Median) / QuantDiff;
}

bool TVector::Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin,
                        double BinWidth, TIntVector* Histo, int& Underflow, int& Overflow,
                        int& MaxCnt) const {
  // A bin count of 0 marks invalid bin settings and gives false.
  const int bins = stats::HistogramBinCount(FirstBin, LastBin, BinWidth);
  if (bins == 0 || Histo == nullptr) return false;
  FillHistogram(Elements(), FirstElem, LastElem, FirstBin, LastBin, BinWidth, bins, *Histo,
                Underflow, Overflow, MaxCnt);
  return true;
}

// Treats the elements as samples at the positions 1 .. n with unit spacing and integrates between
// two positions, clamped into that span.
double TVector::Integrate(double BoundLow, double BoundHigh, TIntegMethod Method) const {
  if (std::isnan(BoundLow) || std::isnan(BoundHigh)) return std::nan("");
  const int n = NrOfElem();
  double a = std::clamp(BoundLow, 1.0, static_cast<double>(n));
  double b = std::clamp(BoundHigh, 1.0, static_cast<double>(n));
  if (b < a) std::swap(a, b);
  const double w = b - a;
  // lo and hi are the first and last sample positions inside [a, b]; m is the number of whole unit
  // intervals between them.
  const int lo = static_cast<int>(std::ceil(a)), hi = static_cast<int>(std::floor(b));
  auto y = [&](int k) { return FVec[static_cast<size_t>(k) - 1]; };
  const int m = hi - lo;

  // a = 2.3, b = 2.7 give lo = 3, hi = 2, m = -1: both bounds lie in the interval from sample 2 to
  // sample 3.
  if (m < 0) {  // a and b between the same two samples y_hi, y_lo = y_(hi+1)
    if (Method == imSimple) return w * (y(hi) + y(lo)) / 2;
    const double ya = y(hi) + (a - hi) * (y(lo) - y(hi));
    const double yb = y(hi) + (b - hi) * (y(lo) - y(hi));
    return w * (ya + yb) / 2;
  }
  if (Method == imSimple) {
    double sum = 0;
    for (int k = lo; k <= hi; ++k) sum += y(k);
    // imSimple takes the mean of the samples inside times the width: a = 1.5, b = 4 averages y2,
    // y3, y4 and multiplies by 2.5.
    return w * sum / (m + 1);
  }

  // The partial trapezoids from a up to the first sample and from the last sample to b.
  double ends = 0;
  if (a < lo) {
    // ya is interpolated between samples lo - 1 and lo: a = 1.25 (lo = 2) gives ya = y1 + 0.25 (y2
    // - y1) and a piece of width 0.75.
    const double ya = y(lo - 1) + (a - lo + 1) * (y(lo) - y(lo - 1));
    ends += (lo - a) * (ya + y(lo)) / 2;
  }
  if (b > hi) {
    const double yb = y(hi) + (b - hi) * (y(hi + 1) - y(hi));
    ends += (b - hi) * (y(hi) + yb) / 2;
  }
  // With a single sample inside, only the two partial pieces remain; a == b gives 0.
  if (m == 0) return ends;

  auto trapezoids = [&] {
    double sum = 0;
    for (int k = lo; k < hi; ++k) sum += (y(k) + y(k + 1)) / 2;
    return sum;
  };
  // One whole interval gets the trapezoid rule whatever the method.
  if (Method == imTrapezoidal || m == 1) return ends + trapezoids();
  switch (m) {
    case 2:
      // Two intervals: Simpson's rule.
      return ends + (y(lo) + 4 * y(lo + 1) + y(lo + 2)) / 3;
    case 3:
      // Three intervals: the 3/8 rule.
      return ends + 3 * (y(lo) + 3 * y(lo + 1) + 3 * y(lo + 2) + y(lo + 3)) / 8;
    case 4:
      // Four intervals: Boole's rule.
      return ends +
             2 * (7 * y(lo) + 32 * y(lo + 1) + 12 * y(lo + 2) + 32 * y(lo + 3) + 7 * y(lo + 4)) /
                 45;
    default: {
      double inner = 0;
      for (int k = lo + 3; k <= hi - 3; ++k) inner += y(k);
      // From five intervals on, the first and last three samples get corrected weights and the
      // rest weight 1; the weights add up to m (for m = 5: 2 (3/8 + 7/6 + 23/24) = 5).
      return ends + 3.0 / 8 * (y(lo) + y(hi)) + 7.0 / 6 * (y(lo + 1) + y(hi - 1)) +
             23.0 / 24 * (y(lo + 2) + y(hi - 2)) + inner;
    }
  }
}

bool TVector::StoreOnFile(int FirstElem, int LastElem, int Precision,
                          const std::string& FileName) const {
  return WriteTextFile(FirstElem, LastElem, FileName, StoredRealText, Precision);
}

bool TVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect) {
  // Without AutoDetect the header-based text form of the base class is read.
  if (!AutoDetect) return LoadFromFile(FileName, AdjustVectorSize);
  const std::optional<std::string> content = ReadWholeFile(FileName);
  if (!content) return false;
  if (AdjustVectorSize) {
    std::string_view text = *content, line;
    int lines = 0;
    // With AdjustVectorSize the size becomes the number of lines containing "//dig"; a count of
    // zero is ignored by Resize.
    while (NextLine(text, line))
      if (!line.empty() && StringContains(line, "//dig")) ++lines;
    Resize(lines);
  }
  std::string_view text = *content, token;
  // Then every whitespace-separated token of the whole text fills the next element; tokens that do
  // not parse leave their element unchanged but still take an index.
  for (int i = 1; i <= NrOfElem() && NextToken(text, token); ++i) {
    double value;
    if (ParseToken(token, value)) SetVal(i, value);
  }
  Changed();
  return true;
}

int TVector::ExportAsASC(const std::string& FName, int Precision,
                         const std::string& Comment) const {
  return WriteASC(FName, Comment, "Exported by ZEB TVector component: ", ASCRealText, Precision);
}

// ---------------------------------------------------------------------------------------------
// TIntVector
// ---------------------------------------------------------------------------------------------

int TIntVector::FindExact(int LowElem, int HighElem, int value) const {
  const std::span<const int32_t> r = RangeOf(LowElem, HighElem);
  const auto it = std::find(r.begin(), r.end(), value);
  // Indices start at 1, so 0 marks a value not found.
  if (it == r.end()) return 0;
  // The same adjustment RangeOf made turns the offset in the span into an element index.
  MakeValidElemRange(LowElem, HighElem);
  return LowElem + static_cast<int>(it - r.begin());
}

bool TIntVector::Histogram(int FirstElem, int LastElem, int FirstBin, int LastBin, int BinWidth,
                           TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  // A non-positive width is taken as 1.
  if (BinWidth <= 0) BinWidth = 1;
  // llabs makes reversed bounds give the same count: FirstBin 0, LastBin 9, width 2 give 9 / 2 + 1
  // = 5 bins.
  const int64_t bins = std::llabs(int64_t{LastBin} - FirstBin) / BinWidth + 1;
  // A bad bin count throws here, while the double version returns false.
  if (bins < 1 || bins > stats::MaxHistogramBins)
    throw EZEBVectorError("Component \"" + Name() + ".Histogram\": invalid number of bins");
  if (Histo == nullptr) return false;
  FillHistogram(Elements(), FirstElem, LastElem, FirstBin, LastBin, BinWidth,
                static_cast<int>(bins), *Histo, Underflow, Overflow, MaxCnt);
  return true;
}

bool TIntVector::StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const {
  // PlainIntText ignores the precision, so 0 is passed.
  return WriteTextFile(FirstElem, LastElem, FileName, PlainIntText, 0);
}

int TIntVector::ExportAsASC(const std::string& FName, const std::string& Comment) const {
  return WriteASC(FName, Comment, "Exported by ZEB TIntVector component: ", PlainIntText, 0);
}

}  // namespace zeb
