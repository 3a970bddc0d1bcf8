// TVector and TIntVector. Reference values: numpy 1.24 (var ddof=1, percentile, corrcoef,
// correlate, trapz over np.interp samples), scipy 1.10 (skew, kurtosis, gmean, hmean, mode),
// and byte images built with Python's struct (the 10-byte extended images assembled from frexp),
// all computed with Debian's python3 and stored here; fingerprints against zlib's crc32 over the
// byte planes, computed in the test.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/streams.h"
#include "numerics/vector.h"
#include "platform/random.h"
#include "tests/support/memory_stream.h"
#include "tests/support/scratch.h"
#include "tests/support/zlib_crc.h"

namespace zeb {
namespace {

using test_support::Content;
using test_support::Fill;
using test_support::TScratchFile;

// Nine values summing to 30, with 3.5 twice and two negatives; the negatives make GeometricMean
// and HarmonicMean raise, and the repeated 3.5 is the mode.
const std::vector<double> kSample = {2.5, -1.25, 7.0, 3.5, 0.5, 12.0, 3.5, -4.0, 6.25};

// Builds an unowned vector holding values at elements 1 ... n, returned through a unique_ptr; the
// name is what the error messages quote as the component, as in "Component \"vec\"".
std::unique_ptr<TVector> MakeVector(const std::vector<double>& values, const char* name = "vec") {
  auto v = std::make_unique<TVector>(nullptr);
  v->SetName(name);
  // Resize comes first because CopyFromArray skips elements beyond the current size, so on a fresh
  // one-element vector only the first value would land. An empty list leaves that single zero
  // element, since Resize refuses 0.
  v->Resize(static_cast<int>(values.size()));
  v->CopyFromArray(values, 1);
  return v;
}

// Same as MakeVector for 32-bit integers; the default name "ivec" is the one the integer error
// messages quote.
std::unique_ptr<TIntVector> MakeIntVector(const std::vector<int32_t>& values,
                                          const char* name = "ivec") {
  auto v = std::make_unique<TIntVector>(nullptr);
  v->SetName(name);
  v->Resize(static_cast<int>(values.size()));
  v->CopyFromArray(values, 1);
  return v;
}

// Copies Elements() into a std::vector of the element type so whole contents compare with
// EXPECT_EQ; position 0 of the result holds element 1.
template <class V>
std::vector<typename V::TElem> ValuesOf(const V& v) {
  return {v.Elements().begin(), v.Elements().end()};
}

// Returns the message of an EZEBVectorError thrown by f, or "(no error)" when f returns normally;
// any other exception escapes and fails the test.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const EZEBVectorError& e) {
    return e.Message();
  }
  return "(no error)";
}

// Turns pairs of hex digits into bytes, "C0FF" into 0xC0, 0xFF; a trailing single digit is dropped
// by the i + 1 bound, and a non-hex pair makes std::stoi throw.
std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// The bytes go through with their explicit length, so zero bytes inside the data are kept rather
// than ending the string.
void FillBytes(TMemoryStream& s, const std::vector<uint8_t>& bytes) {
  Fill(s, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---------------------------------------------------------------------------------------------
// State, access and events
// ---------------------------------------------------------------------------------------------

TEST(Vector, FreshVectorAndResize) {
  // A fresh vector has one element, 0, and counts as empty; non-positive sizes are refused and
  // leave that one element.
  TVector v(nullptr);
  EXPECT_EQ(v.NrOfElem(), 1);
  EXPECT_EQ(v.Elem(1), 0);
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_FALSE(v.Resize(0));
  EXPECT_FALSE(v.Resize(-4));
  EXPECT_EQ(v.NrOfElem(), 1);
  v.SetNrOfElem(0);
  EXPECT_EQ(v.NrOfElem(), 1);
  // The value is set before growing so that Resize is seen to keep existing elements and pad with
  // zeros.
  v.SetVal(1, 5);
  EXPECT_TRUE(v.Resize(3));
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{5, 0, 0}));
  EXPECT_FALSE(v.IsEmpty());
  v.Clear();
  EXPECT_TRUE(v.IsEmpty());
}

TEST(Vector, OutsideReadsZeroAndWritesNothing) {
  auto v = MakeVector({1, 2, 3});
  int changes = 0;
  v->OnChange = [&](TObject*) { ++changes; };
  // Indices 0 and size + 1 read 0, and writes there neither store nor fire OnChange.
  EXPECT_EQ(v->GetVal(0), 0);
  EXPECT_EQ(v->GetVal(4), 0);
  v->SetVal(0, 9);
  v->SetVal(4, 9);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(ValuesOf(*v), (std::vector<double>{1, 2, 3}));

  // Reversed bounds are swapped to 2 ... 5 and the upper one is clamped to the size, giving 2 ...
  // 3.
  int lo = 5, hi = 2;
  v->MakeValidElemRange(lo, hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 3);
  // Zero for both bounds selects the whole vector, 1 ... 3; the statistics calls below pass 0, 0
  // in this sense.
  lo = hi = 0;
  v->MakeValidElemRange(lo, hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 3);
}

TEST(Vector, ElementwiseCopiesFireOncePerElementWithHandler) {
  auto source = MakeVector({4, 5, 6, 7});
  TVector v(nullptr);
  std::vector<double> seen;  // the handler sees each element already stored
  // The handler reads element seen.size(): index 0 on the first call, reading 0, then 1 ... 4
  // right after each store, and finally 5, outside, reading 0 again, so the six entries record the
  // order of the events.
  v.OnChange = [&](TObject*) { seen.push_back(v.Elem(static_cast<int>(seen.size()))); };
  v.Clone(source.get());
  // Resize, four SetVal, the final Changed.
  EXPECT_EQ(seen, (std::vector<double>{0, 4, 5, 6, 7, 0}));
  EXPECT_EQ(ValuesOf(v), ValuesOf(*source));

  int changes = 0;
  v.OnChange = [&](TObject*) { ++changes; };
  v.CopyFromArray(std::vector<double>{1, 2, 3}, 3);  // element 5 lies outside: skipped
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{4, 5, 1, 2}));
  // The upper source bound 9 is clamped to 4, so the values 5, 6, 7 map to -1, 0, 1 and only the 7
  // is stored.
  v.CopyFrom(source.get(), 9, 2, -1);  // source 2..4 to -1..1: only element 1 is written
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{7, 5, 1, 2}));
  // Bounds 1 and 3 arrive reversed and act as 1 ... 3; the result 7, 7, 5, 1 equals copying the
  // old values 7, 5, 1 into 2 ... 4, so no element is read after it has been overwritten.
  v.CopyFrom(&v, 1, 3, 2);  // overlapping copy inside one vector
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{7, 7, 5, 1}));
}

TEST(Vector, AssignCopiesStateAndHandlers) {
  auto source = MakeVector({1, 2});
  int fired = 0;
  source->OnChange = [&](TObject*) { ++fired; };
  TVector dest(nullptr);
  // Assign itself fires nothing, yet dest takes over the source's OnChange, so the later SetVal on
  // dest is counted in fired.
  dest.Assign(source.get());
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(ValuesOf(dest), (std::vector<double>{1, 2}));
  EXPECT_FALSE(dest.IsEmpty());
  dest.SetVal(1, 3);
  EXPECT_EQ(fired, 1);
  TIntVector other(nullptr);
  // Assign between the double and the integer class raises EConvertError instead of converting the
  // values.
  EXPECT_THROW(other.Assign(source.get()), EConvertError);
}

// ---------------------------------------------------------------------------------------------
// Arithmetic and statistics
// ---------------------------------------------------------------------------------------------

TEST(Vector, ArithmeticAndErrors) {
  auto a = MakeVector({1, -2, 3}), b = MakeVector({4, 5, 6});
  a->Add(b.get());
  EXPECT_EQ(ValuesOf(*a), (std::vector<double>{5, 3, 9}));
  // Subtracting restores 1, -2, 3; AbsVal gives 1, 2, 3 and doubling 2, 4, 6.
  a->Subtract(b.get());
  a->AbsVal();
  a->SMult(2);
  EXPECT_EQ(ValuesOf(*a), (std::vector<double>{2, 4, 6}));
  // 2·4 + 4·5 + 6·6 = 64; the distance squares the differences -2, -1, 0, and the length of b is
  // √(16 + 25 + 36).
  EXPECT_EQ(a->DotProduct(b.get()), 64);
  EXPECT_DOUBLE_EQ(a->EuclideanDistance(b.get()), std::sqrt(4 + 1 + 0));
  EXPECT_DOUBLE_EQ(b->Leng(), std::sqrt(77));

  auto c = MakeVector({1, 2});
  // Add and DotProduct quote the component name in the mismatch message; EuclideanDistance uses
  // its own text without it.
  EXPECT_EQ(ErrorOf([&] { a->Add(c.get()); }),
            "Component \"vec\": vectors have different dimensions");
  EXPECT_EQ(ErrorOf([&] { a->DotProduct(c.get()); }),
            "Component \"vec\": vectors have different dimensions");
  EXPECT_EQ(ErrorOf([&] { a->EuclideanDistance(c.get()); }),
            "EuclideanDistance: dimensions of vectors do not match");
}

TEST(Vector, LengthAvoidsOverflowAndScales) {
  // Squaring 3e200 would overflow to infinity and squaring 3e-200 would underflow to 0, so the
  // exact 5e200 and 5e-200 need the length formed without raw squares of the elements.
  auto v = MakeVector({3e200, 4e200});
  EXPECT_DOUBLE_EQ(v->Leng(), 5e200);
  auto tiny = MakeVector({3e-200, 4e-200});
  EXPECT_DOUBLE_EQ(tiny->Leng(), 5e-200);
  auto w = MakeVector({3, 4});
  // SetLeng scales 3, 4, of length 5, by 10 / 5 = 2.
  w->SetLeng(10);
  EXPECT_EQ(ValuesOf(*w), (std::vector<double>{6, 8}));
  auto zero = MakeVector({0, 0});
  // A zero vector has no direction to scale, and SetVecLeng leaves it at 0, 0.
  zero->SetVecLeng(10);
  EXPECT_EQ(ValuesOf(*zero), (std::vector<double>{0, 0}));
}

TEST(Vector, MeanVarMatchesNumpyAndHandlesSmallRanges) {
  auto v = MakeVector(kSample);
  double mean, var;
  // With 0, 0 the whole kSample is used, and var is the sample variance with n - 1 = 8 in the
  // denominator.
  v->MeanVar(0, 0, mean, var);
  EXPECT_DOUBLE_EQ(var, 22.578125);
  // Bounds given as 8, 2 still select elements 2 ... 8.
  v->MeanVar(8, 2, mean, var);  // elements 2 ... 8
  EXPECT_DOUBLE_EQ(mean, 3.0357142857142856);
  EXPECT_DOUBLE_EQ(var, 28.46726190476191);
  // One element gives its own value as mean and a variance of 0, with no division by n - 1 = 0.
  v->MeanVar(3, 3, mean, var);
  EXPECT_EQ(mean, 7);
  EXPECT_EQ(var, 0);
  auto two = MakeVector({10, 20});
  // The values 10 and 20 deviate from 15 by 5 each: (25 + 25) / 1 = 50.
  two->MeanVar(0, 0, mean, var);
  EXPECT_EQ(var, 50);
  auto offset = MakeVector({1e9 + 1, 1e9 + 2, 1e9 + 3});
  // The variance must come out as exactly 1 for values whose squares lie near 1e18, where
  // neighbouring doubles are 128 apart.
  offset->MeanVar(0, 0, mean, var);
  EXPECT_EQ(var, 1);

  auto ints = MakeIntVector({3, -2, 7, 7, 1, -2, 7, 0});
  ints->MeanVar(0, 0, mean, var);
  // 3 - 2 + 7 + 7 + 1 - 2 + 7 + 0 = 21, and 21 / 8 = 2.625; 7 occurs three times and is the mode.
  EXPECT_DOUBLE_EQ(mean, 2.625);
  EXPECT_DOUBLE_EQ(var, 15.696428571428571);
  EXPECT_EQ(ints->Mode(0, 0), 7);  // scipy mode
  // Sorted: -2, -2, 0, 1, 3, 7, 7, 7; the 40th percentile sits at position 0.4 · 7 = 2.8, between
  // 0 and 1, giving 0.8.
  EXPECT_NEAR(ints->Percentile(40, 0, 0), 0.8, 1e-15);
}

TEST(Vector, ShapeStatisticsAndMeans) {
  auto v = MakeVector(kSample);
  double skew, kurt;
  // Elements 2 ... 8, with the bias-corrected estimators.
  v->SkewKurtSample(2, 8, skew, kurt);
  EXPECT_NEAR(skew, 0.5216426207080835, 1e-14);   // scipy skew(bias=False)
  EXPECT_NEAR(kurt, 0.09001448859141714, 1e-13);  // scipy kurtosis(bias=False)
  v->SkewKurt(0, 0, skew, kurt);  // with the sample standard deviation, see containers_test
  // Dividing by the cube of the sample standard deviation, whose square is 9/8 of the population
  // variance for n = 9, scales the population skew by (8/9)^1.5.
  EXPECT_NEAR(skew, 0.26088629782606276 * std::pow(8.0 / 9, 1.5), 1e-14);

  auto positive = MakeVector({1.5, 2.0, 8.0, 0.25, 3.0, 3.0});
  EXPECT_NEAR(positive->GeometricMean(0, 0), 1.9441612972396656, 1e-15);
  EXPECT_NEAR(positive->HarmonicMean(0, 0), 1.006993006993007, 1e-15);
  // Both means refuse kSample because of its negatives; by its message HarmonicMean also refuses
  // zero.
  EXPECT_EQ(ErrorOf([&] { v->GeometricMean(0, 0); }),
            "Component \"vec\": negative argument passed to GeometricMean");
  EXPECT_EQ(ErrorOf([&] { v->HarmonicMean(0, 0); }),
            "Component \"vec\": negative or zero argument passed to HarmonicMean");
  EXPECT_EQ(v->Mode(0, 0), 3.5);
}

TEST(Vector, PercentilesAndQuartiles) {
  auto v = MakeVector(kSample);
  // Sorted kSample is -4, -1.25, 0.5, 2.5, 3.5, 3.5, 6.25, 7, 12; 62.5 % of 8 is position 5, which
  // holds 3.5.
  EXPECT_EQ(v->Percentile(62.5, 0, 0), 3.5);  // numpy percentile
  // Elements 2 ... 8 sorted are -4, -1.25, 0.5, 3.5, 3.5, 7, 12; position 0.3 · 6 = 1.8 gives
  // -1.25 + 0.8 · 1.75 = 0.15.
  EXPECT_NEAR(v->Percentile(30, 2, 8), 0.15, 1e-15);
  EXPECT_EQ(MakeVector({1, 2, 3, 4})->Percentile(50, 0, 0), 2.5);

  double q1, q2, q3;
  // The quartiles match the medians of the lower and upper halves with the middle element left out
  // for odd counts: 1, 2, 3 gives 2 and 5, 6, 7 gives 6, where Percentile's interpolation would
  // give 2.5 and 5.5.
  EXPECT_TRUE(MakeVector({1, 2, 3, 4, 5, 6, 7})->Quartiles(0, 0, q1, q2, q3));
  EXPECT_EQ(std::vector<double>({q1, q2, q3}), std::vector<double>({2, 4, 6}));
  MakeVector({10, 20})->Quartiles(0, 0, q1, q2, q3);
  EXPECT_EQ(std::vector<double>({q1, q2, q3}), std::vector<double>({10, 15, 20}));
  // Unsorted input is ordered first: 30, 10, 20 yields 10, 20, 30.
  MakeVector({30, 10, 20})->Quartiles(0, 0, q1, q2, q3);
  EXPECT_EQ(std::vector<double>({q1, q2, q3}), std::vector<double>({10, 20, 30}));
}

TEST(Vector, StandardizeAndNormalizeLeaveEventsAlone) {
  auto v = MakeVector({2, 4, 6, 8});
  int changes = 0;
  v->OnChange = [&](TObject*) { ++changes; };
  double mean, sd;
  // Mean 5, deviations -3, -1, 1, 3 whose squares sum to 20, divided by n - 1 = 3; element 4
  // becomes (8 - 5) / sd.
  v->Standardize(mean, sd);
  EXPECT_EQ(mean, 5);
  EXPECT_DOUBLE_EQ(sd, std::sqrt(20.0 / 3));
  EXPECT_DOUBLE_EQ(v->Elem(4), 3 / std::sqrt(20.0 / 3));

  auto q = MakeVector({1, 2, 3, 4, 5});
  double median, diff;
  // The result fits (x - median) / diff with median 3 and diff 1.
  q->QNormalize(25, median, diff);
  EXPECT_EQ(median, 3);
  EXPECT_EQ(diff, 1);
  EXPECT_EQ(ValuesOf(*q), (std::vector<double>{-2, -1, 0, 1, 2}));
  auto c = MakeVector({1, 2, 6});
  // MeanCenter returns the mean of 1, 2, 6, which is 3, after subtracting it from each element.
  EXPECT_EQ(c->MeanCenter(), 3);
  EXPECT_EQ(ValuesOf(*c), (std::vector<double>{-2, -1, 3}));
  // Only v carries the counting handler, so the zero count covers Standardize alone.
  EXPECT_EQ(changes, 0);
}

TEST(Vector, CorrelateMatchesNumpyWhereOverlapExceedsOne) {
  auto x = MakeVector({0.5, 2.0, -1.5, 3.25, 4.0, -0.75});
  auto y = MakeVector({1.0, -2.0, 0.5, 2.5});
  // np.correlate(x, y, 'full')[shift + len(y) - 1]
  const std::map<int, double> numpy = {{-2, 5.25},  {-1, -3.75}, {0, 3.875}, {1, 16.625},
                                       {2, -7.875}, {3, -5.125}, {4, 5.5}};
  // A shift k sums x[i + k] · y[i] over the overlap, 0-based: at 0 that is 0.5 · 1 + 2 · (-2) -
  // 1.5 · 0.5 + 3.25 · 2.5 = 3.875.
  for (const auto& [shift, expected] : numpy)
    EXPECT_DOUBLE_EQ(x->Correlate(y.get(), shift), expected);
  // Shifts -3 and 5 leave a single overlapping pair, which gives 0 rather than its product; the
  // extreme shifts and a null partner give 0 as well.
  EXPECT_EQ(x->Correlate(y.get(), -3), 0);  // overlap of one element
  EXPECT_EQ(x->Correlate(y.get(), 5), 0);
  EXPECT_EQ(x->Correlate(y.get(), INT_MAX), 0);
  EXPECT_EQ(x->Correlate(y.get(), INT_MIN), 0);
  EXPECT_EQ(x->Correlate(nullptr, 0), 0);
}

TEST(Vector, PearsonMatchesNumpy) {
  auto a = MakeVector({2.0, 4.5, 1.0, 7.0, 3.5, 6.0});
  auto b = MakeVector({1.0, 3.0, 0.5, 8.0, 2.0, 5.5});
  EXPECT_NEAR(a->PearsonCorrCoeff(b.get()), 0.9610938667644101, 1e-15);
  // Adding 1e9 to every element of one side must leave the coefficient unchanged to within 1e-12.
  auto shifted = MakeVector({1e9 + 2.0, 1e9 + 4.5, 1e9 + 1.0, 1e9 + 7.0, 1e9 + 3.5, 1e9 + 6.0});
  EXPECT_NEAR(shifted->PearsonCorrCoeff(b.get()), 0.9610938667644101, 1e-12);
  auto constant = MakeVector({0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
  // Zero spread in one vector, unequal lengths and single elements all give 0 rather than an
  // error.
  EXPECT_EQ(constant->PearsonCorrCoeff(b.get()), 0);
  EXPECT_EQ(a->PearsonCorrCoeff(MakeVector({1, 2}).get()), 0);
  EXPECT_EQ(MakeVector({1})->PearsonCorrCoeff(MakeVector({2}).get()), 0);
}

TEST(IntVector, OverflowRaisesInsteadOfWrapping) {
  auto v = MakeIntVector({INT_MAX, 1});
  // INT_MAX + 1 leaves the int range, so the sum raises instead of wrapping; the range 1 ... 1
  // holds INT_MAX alone and fits.
  EXPECT_EQ(ErrorOf([&] { v->Sum(0, 0); }),
            "Component \"ivec\": result of Sum exceeds the Integer range");
  EXPECT_EQ(v->Sum(1, 1), INT_MAX);
  auto w = MakeIntVector({65536, 65536});
  // 65536² = 2^32 lies beyond INT_MAX = 2^31 - 1, for DotProduct and for Correlate at shift 0
  // alike.
  EXPECT_EQ(ErrorOf([&] { w->DotProduct(w.get()); }),
            "Component \"ivec\": result of DotProduct exceeds the Integer range");
  EXPECT_EQ(ErrorOf([&] { w->Correlate(w.get(), 0); }),
            "Component \"ivec\": result of Correlate exceeds the Integer range");
  // 65536 · 32768 = 2^31 is one past INT_MAX; the unchanged values show the check comes before any
  // element is written.
  EXPECT_EQ(ErrorOf([&] { w->SMult(32768); }), "Component \"ivec\": integer overflow in SMult");
  EXPECT_EQ(ValuesOf(*w), (std::vector<int32_t>{65536, 65536}));  // unchanged
  EXPECT_EQ(ErrorOf([&] { v->Add(v.get()); }), "Component \"ivec\": integer overflow in Add");
  // |INT_MIN| = 2^31 has no int image.
  EXPECT_EQ(ErrorOf([&] { MakeIntVector({INT_MIN})->AbsVal(); }),
            "Component \"ivec\": integer overflow in AbsVal");
  // Within range the integer results are exact.
  auto p = MakeIntVector({30000, -30000, 3});
  // 9e8 + 9e8 + 9 = 1800000009 stays below 2147483647.
  EXPECT_EQ(p->DotProduct(p.get()), 1800000009);
  // INT_MAX - 5 + INT_MIN + 10 = 4: the total is in range although two terms sit at the edges.
  EXPECT_EQ(MakeIntVector({INT_MAX, -5, INT_MIN + 10})->Sum(0, 0), 4);
}

// ---------------------------------------------------------------------------------------------
// Search and order
// ---------------------------------------------------------------------------------------------

TEST(Vector, FindRoutines) {
  auto sorted = MakeVector({1, 3, 5});
  struct Case {
    bool ascending;
    double value;
    int index;
  };
  // The index of the nearest element comes back, clamped at the ends (0 gives 1, 9 gives 3); at a
  // tie, 2 between 1 and 3 or 4 between 3 and 5, the later element wins.
  for (const Case& c : {Case{true, 4, 3}, Case{true, 3, 2}, Case{true, 0, 1}, Case{true, 9, 3},
                        Case{true, 1.9, 1}, Case{true, 2, 2}})
    EXPECT_EQ(sorted->FindInSortedVector(c.ascending, c.value), c.index) << c.value;
  auto falling = MakeVector({9, 7, 5, 3, 1});
  // With ascending false the order is falling: 6.5 lies nearer 7, at index 2, than 5.
  EXPECT_EQ(falling->FindInSortedVector(false, 6.5), 2);
  EXPECT_EQ(falling->FindInSortedVector(false, 3), 4);

  auto v = MakeVector({4, 8, 2, 8, 5});
  // Nearest to 7 is 8, at 2 and 4; the whole range gives the first, the range 3 ... 5 gives 4.
  EXPECT_EQ(v->Find(0, 0, 7), 2);
  EXPECT_EQ(v->Find(3, 5, 7), 4);
  EXPECT_EQ(v->Find(0, 0, 3), 1);  // 4 and 2 are equally close: the first wins
  double mn, mx;
  int mnIx, mxIx;
  // The reported indices are those of the first occurrence: 8 stands at 2 and 4, and 2 is
  // reported.
  v->MinMax(0, 0, mn, mx, mnIx, mxIx);
  EXPECT_EQ(mn, 2);
  EXPECT_EQ(mx, 8);
  EXPECT_EQ(mnIx, 3);
  EXPECT_EQ(mxIx, 2);

  auto iv = MakeIntVector({4, 8, 2, 8});
  // FindExact returns 0 when the value is absent and searches only the given range: from 3 on, the
  // first 8 is at 4.
  EXPECT_EQ(iv->FindExact(0, 0, 8), 2);
  EXPECT_EQ(iv->FindExact(3, 4, 8), 4);
  EXPECT_EQ(iv->FindExact(0, 0, 5), 0);
}

TEST(Vector, IsDichotomous) {
  double v1, v2;
  // Three equal values count as dichotomous, and both outputs take that value.
  EXPECT_TRUE(MakeVector({5, 5, 5})->IsDichotomous(v1, v2));
  EXPECT_EQ(v1, 5);
  EXPECT_EQ(v2, 5);
  // v1 is the first value met, 1, and v2 the other one.
  EXPECT_TRUE(MakeVector({1, 0, 0, 1})->IsDichotomous(v1, v2));
  EXPECT_EQ(v1, 1);
  EXPECT_EQ(v2, 0);
  EXPECT_FALSE(MakeVector({1, 2, 3})->IsDichotomous(v1, v2));
  // A single element is refused although three equal ones are accepted, and the refusal sets both
  // outputs to 0.
  EXPECT_FALSE(MakeVector({7})->IsDichotomous(v1, v2));
  EXPECT_EQ(v1, 0);
  EXPECT_EQ(v2, 0);
}

TEST(Vector, SortElemsReportsEveryExchange) {
  const std::vector<double> start = {5, 1, 4, 2, 8, 0, 3, 9, 6};
  auto v = MakeVector(start);
  std::vector<double> replay = start;
  int changes = 0;
  v->OnChange = [&](TObject*) { ++changes; };
  // The handler replays each reported exchange on a copy with the 1-based indices i < j; equal
  // results after both sorts show that every exchange is reported and none happens unreported.
  v->OnSortExchange = [&](TObject* sender, uint8_t what, int i, int j, int first, int last) {
    EXPECT_EQ(sender, v.get());
    EXPECT_EQ(what, 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_LT(i, j);
    std::swap(replay[i - 1], replay[j - 1]);
  };
  // Elements 2 ... 7 hold 1, 4, 2, 8, 0, 3 and become 0, 1, 2, 3, 4, 8; elements 1, 8 and 9 stay.
  v->SortElems(true, 7, 2);  // elements 2 ... 7
  EXPECT_EQ(ValuesOf(*v), (std::vector<double>{5, 0, 1, 2, 3, 4, 8, 9, 6}));
  EXPECT_EQ(replay, ValuesOf(*v));
  // The whole sort fires OnChange once, not once per exchange.
  EXPECT_EQ(changes, 1);
  v->SortElems(false, 0, 0);
  EXPECT_EQ(ValuesOf(*v), (std::vector<double>{9, 8, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(replay, ValuesOf(*v));
  // Mirror reverses the order, bringing the smallest, 0, to element 1.
  v->Mirror();
  EXPECT_EQ(v->Elem(1), 0);
}

TEST(Vector, ShuffleIsAUniformPermutationWithoutReseeding) {
  // Over 3 elements the 6 orders must come out about equally often (n random exchanges would
  // give them probabilities 4/27 and 5/27). Chi-square with 5 degrees of freedom, p = 0.001.
  SetRandSeed(12345);
  std::map<std::vector<double>, int> counts;
  // 27000 trials expect 4500 per order; probabilities of 4/27 and 5/27 would give about 4000 and
  // 5000, a chi-square near 6 · 500² / 4500 ≈ 333, far above 20.5.
  const int trials = 27000;
  for (int t = 0; t < trials; ++t) {
    auto v = MakeVector({1, 2, 3});
    v->ShuffleElems();
    ++counts[ValuesOf(*v)];
  }
  // All six orders must occur before the counts are weighed.
  ASSERT_EQ(counts.size(), 6u);
  double chi2 = 0;
  for (const auto& [order, n] : counts)
    chi2 += (n - trials / 6.0) * (n - trials / 6.0) / (trials / 6.0);
  EXPECT_LT(chi2, 20.5);

  // The generator is not reseeded: the same seed gives the same order.
  auto a = MakeVector({1, 2, 3, 4, 5, 6, 7, 8}), b = MakeVector({1, 2, 3, 4, 5, 6, 7, 8});
  // Equal results need ShuffleElems to take its draws from the state that SetRandSeed sets.
  SetRandSeed(99);
  a->ShuffleElems();
  SetRandSeed(99);
  b->ShuffleElems();
  EXPECT_EQ(ValuesOf(*a), ValuesOf(*b));
}

TEST(Vector, RandomFillsUseThePlatformGenerator) {
  TVector v(nullptr);
  v.Resize(1000);
  // Values must lie in [2, 5): EXPECT_LT excludes the upper bound.
  SetRandSeed(7);
  v.FillRandomUniform(2, 5);
  EXPECT_FALSE(v.IsEmpty());
  double mn, mx;
  v.MinMax(0, 0, mn, mx);
  EXPECT_GE(mn, 2);
  EXPECT_LT(mx, 5);
  SetRandSeed(7);
  // After reseeding with 7, the first draw reproduces element 1 as 2 + (5 - 2) · Random().
  EXPECT_EQ(v.Elem(1), 2 + 3 * Random());
  // The Gauss fill continues from the generator state after that extra draw; a standard deviation
  // of 0.5 means a variance near 0.25.
  v.FillRandomGauss(10, 0.5);
  double mean, var;
  v.MeanVar(0, 0, mean, var);
  EXPECT_NEAR(mean, 10, 0.1);
  EXPECT_NEAR(var, 0.25, 0.05);
}

// ---------------------------------------------------------------------------------------------
// Integration and histograms
// ---------------------------------------------------------------------------------------------

TEST(Vector, IntegrateTrapezoidalMatchesNumpy) {
  // Positions are element indices with the first sample at 1: over 1 ... 7 the trapezoids sum to 2
  // + 2.5 + 3.5 + 4.5 + 2.25 + 1.5 = 16.25.
  auto v = MakeVector({1.0, 3.0, 2.0, 5.0, 4.0, 0.5, 2.5});
  // np.trapz over np.interp samples at the bounds and the positions between them.
  const double table[][3] = {{1, 7, 16.25},  {1.5, 6.25, 14.1875}, {2.2, 2.7, 1.275},
                             {3, 5, 8.0},    {6.5, 1.2, 15.01},    {2, 2.5, 1.375},
                             {-4, 99, 16.25}};
  // At 2.2 and 2.7 the interpolated values are 2.8 and 2.3, giving 0.5 · 5.1 / 2 = 1.275; the
  // reversed 6.5, 1.2 still comes out positive, and -4 ... 99 is clamped to 1 ... 7.
  for (const auto& row : table)
    EXPECT_NEAR(v->Integrate(row[0], row[1], imTrapezoidal), row[2], 1e-13)
        << row[0] << " " << row[1];

  auto constant = MakeVector({2.5, 2.5, 2.5, 2.5, 2.5});
  for (TIntegMethod m : {imSimple, imTrapezoidal, imSimpson}) {
    // A constant 2.5 over width 4 gives 10 with every method, and equal bounds give 0.
    EXPECT_DOUBLE_EQ(constant->Integrate(1, 5, m), 2.5 * 4);
    EXPECT_EQ(v->Integrate(2.5, 2.5, m), 0);
  }
  // A NaN bound yields NaN rather than a number or an error.
  EXPECT_TRUE(std::isnan(v->Integrate(NAN, 3, imSimpson)));
}

TEST(Vector, IntegrateSimpleRule) {
  auto v = MakeVector({1.0, 3.0, 2.0, 5.0});
  // 2.2 ... 2.7 gives width 0.5 times the mean of elements 2 and 3; 1.5 ... 3.5 gives width 2
  // times the same mean; 1 ... 4 gives width 3 times the mean of all four, 11 / 4.
  EXPECT_DOUBLE_EQ(v->Integrate(2.2, 2.7, imSimple), 0.5 * (3.0 + 2.0) / 2);
  EXPECT_DOUBLE_EQ(v->Integrate(1.5, 3.5, imSimple), 2.0 * (3.0 + 2.0) / 2);
  EXPECT_DOUBLE_EQ(v->Integrate(1, 4, imSimple), 3.0 * 11 / 4);
}

TEST(Vector, IntegrateSimpsonFormulasAreExactForCubics) {
  // y(k) = k³ - 4k² + 2k + 7 at k = 1 ... 12; each closed formula integrates it exactly.
  auto cubic = [](double k) { return k * k * k - 4 * k * k + 2 * k + 7; };
  // integral is an antiderivative of cubic, so integral(hi) - integral(lo) is the exact area.
  auto integral = [](double k) { return k * k * k * k / 4 - 4 * k * k * k / 3 + k * k + 7 * k; };
  std::vector<double> samples;
  for (int k = 1; k <= 12; ++k) samples.push_back(cubic(k));
  auto v = MakeVector(samples);
  for (int m = 2; m <= 10; ++m) {  // Simpson, 3/8, Boole, then the extended formula
    // m intervals run from 2 to 2 + m, the widest ending at 12, the last sample.
    const double lo = 2, hi = 2 + m;
    EXPECT_NEAR(v->Integrate(lo, hi, imSimpson), integral(hi) - integral(lo), 1e-9) << "m=" << m;
  }
  // m = 1 falls back to the trapezoid; fractional ends add the partial trapezoids.
  EXPECT_DOUBLE_EQ(v->Integrate(3, 4, imSimpson), (cubic(3) + cubic(4)) / 2);
  // The left piece spans 2.5 ... 3, width 0.5, from the value interpolated at 2.5 to the sample at
  // 3; the right piece spans 7 ... 7.25 from the sample at 7 to the value a quarter of the way to
  // 8; Simpson covers 3 ... 7 exactly.
  const double ends = 0.5 * (0.5 * (cubic(2) + cubic(3)) + cubic(3)) / 2 +
                      0.25 * (cubic(7) + (cubic(7) + 0.25 * (cubic(8) - cubic(7)))) / 2;
  EXPECT_NEAR(v->Integrate(2.5, 7.25, imSimpson), ends + integral(7) - integral(3), 1e-9);
}

TEST(Vector, HistogramCountsEveryValue) {
  auto v = MakeVector({-0.1, 0.0, 0.39, 0.4, 1.1, 1.3, 1.4, 5.0});
  TIntVector histo(nullptr);
  int under = -1, over = -1, maxCnt = -1;
  // Elements 1 ... 8 go into three bins of 0.4 starting at 0, 0.4 and 0.8. Values from the top 1
  // up to below 1 + 0.4 still go into the last bin, so 1.3 lands there while 1.4 and 5.0 count as
  // over and -0.1 as under.
  ASSERT_TRUE(v->Histogram(1, 8, 0, 1, 0.4, &histo, under, over, maxCnt));
  EXPECT_EQ(ValuesOf(histo), (std::vector<int32_t>{2, 1, 2}));  // 1.3 goes to the last bin
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 2);
  EXPECT_EQ(maxCnt, 2);
  // Indices outside the vector read 0 (bin 1 here); 501 bins and widths <= 0 are refused.
  ASSERT_TRUE(v->Histogram(7, 10, 0, 4, 1, &histo, under, over, maxCnt));
  EXPECT_EQ(ValuesOf(histo), (std::vector<int32_t>{2, 1, 0, 0, 0}));
  EXPECT_EQ(over, 1);
  // 0 ... 500 at width 1 makes (500 - 0) / 1 + 1 = 501 bins; the double version returns false
  // where the integer one raises.
  EXPECT_FALSE(v->Histogram(1, 8, 0, 500, 1, &histo, under, over, maxCnt));
  EXPECT_FALSE(v->Histogram(1, 8, 0, 5, 0, &histo, under, over, maxCnt));
  EXPECT_FALSE(v->Histogram(1, 8, 0, 5, -1, &histo, under, over, maxCnt));

  auto iv = MakeIntVector({0, 1, 2, 3, 4, 5, 6, 9, -3});
  // Bins hold 0, 1 | 2, 3 | 4, 5, 6, the last taking values below 5 + 2; 9 is over and -3 under.
  ASSERT_TRUE(iv->Histogram(1, 9, 0, 5, 2, &histo, under, over, maxCnt));  // 3 bins of 2
  EXPECT_EQ(ValuesOf(histo), (std::vector<int32_t>{2, 2, 3}));             // 6 lies below 5 + 2
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);
  // With the width counted as 1, 0 ... 3 gives four bins.
  ASSERT_TRUE(iv->Histogram(1, 9, 0, 3, 0, &histo, under, over, maxCnt));  // width 0 counts as 1
  EXPECT_EQ(histo.NrOfElem(), 4);
  EXPECT_EQ(ErrorOf([&] { iv->Histogram(1, 9, 0, 500, 1, &histo, under, over, maxCnt); }),
            "Component \"ivec.Histogram\": invalid number of bins");
  EXPECT_EQ(ErrorOf([&] { iv->Histogram(1, 9, INT_MIN, INT_MAX, 1, &histo, under, over, maxCnt); }),
            "Component \"ivec.Histogram\": invalid number of bins");
}

// ---------------------------------------------------------------------------------------------
// Fingerprint and persistence
// ---------------------------------------------------------------------------------------------

TEST(Vector, CRCofDataIsCRC32OfTheBytePlanes) {
  const std::vector<double> values = {1.5, -2.25, 3e100, 0.0};
  auto v = MakeVector(values);
  EXPECT_EQ(v->CRCofData(), test_support::BytePlaneCrcs(values));
  auto same = MakeVector({1.5, -2.25, 3e100, 0.0});
  EXPECT_EQ(same->CRCofData(), v->CRCofData());
  // nextafter toward 0 lowers the last bit of the significand, and that one bit must change the
  // fingerprint.
  same->SetVal(3, std::nextafter(3e100, 0.0));  // one bit less
  EXPECT_NE(same->CRCofData(), v->CRCofData());
  const std::vector<int32_t> ints = {1, -1, 70000, 0};
  // The integer class is fingerprinted the same way over its 4-byte elements.
  EXPECT_EQ(MakeIntVector(ints)->CRCofData(), test_support::BytePlaneCrcs(ints));
}

TEST(Vector, StreamImagesMatchStruct) {
  auto v = MakeVector({9, 1.5, -2.0, 0.1, 9});
  TMemoryStream s;
  // Bounds come in either order: 4, 2 here and 2, 5 below both write the lower index first, then
  // the elements between them; five 10-byte extended images make 50 bytes.
  v->SaveToStream(&s, 4, 2);
  // Extended images of 2, 4, 1.5, -2.0, 0.1 (little-endian significand, then sign + exponent).
  EXPECT_EQ(Content(s),
            std::string(reinterpret_cast<const char*>(
                            FromHex("000000000000008000400000000000000080014000000000000000"
                                    "C0FF3F000000000000008000C000D0CCCCCCCCCCCCFB3F")
                                .data()),
                        50));
  auto iv = MakeIntVector({9, 5, -7, 100000, -1});
  TMemoryStream* created = nullptr;
  // With a null stream pointer the call creates the stream and stores it in created, which the
  // test then owns; the image is two 4-byte indices and four 4-byte elements, 24 bytes.
  iv->SaveToStream(created, 2, 5);
  ASSERT_NE(created, nullptr);
  std::unique_ptr<TMemoryStream> owned(created);
  EXPECT_EQ(Content(*created),
            std::string(reinterpret_cast<const char*>(
                            FromHex("020000000500000005000000F9FFFFFFA0860100FFFFFFFF").data()),
                        24));
}

TEST(Vector, StreamRoundTripsIntoSavedIndices) {
  auto v = MakeVector({1, 2.5, -3.25, 1e300, 5});
  TMemoryStream s;
  v->SaveToStream(&s, 2, 4);
  s.SetPosition(0);
  TVector back(nullptr);
  int changes = 0;
  back.OnChange = [&](TObject*) { ++changes; };
  ASSERT_TRUE(back.LoadFromStream(&s, true));
  // Loading with resize true sizes the vector to the saved last index 4 and fills elements 2 ...
  // 4; element 1 keeps the 0 of the resize.
  EXPECT_EQ(ValuesOf(back), (std::vector<double>{0, 2.5, -3.25, 1e300}));
  EXPECT_EQ(changes, 1 + 3 + 1);  // Resize, one per element, the final Changed
  s.SetPosition(0);
  TVector small(nullptr);
  // Without resizing, a one-element vector cannot take indices up to 4, so the load is refused.
  EXPECT_FALSE(small.LoadFromStream(&s, false));  // 1 element < last index 4
  EXPECT_FALSE(small.LoadFromStream(nullptr, true));

  auto iv = MakeIntVector({7, INT_MIN, INT_MAX});
  TMemoryStream si;
  // 0, 0 saves the whole vector, and INT_MIN and INT_MAX come back unchanged.
  iv->SaveToStream(&si, 0, 0);
  si.SetPosition(0);
  TIntVector iback(nullptr);
  ASSERT_TRUE(iback.LoadFromStream(&si, true));
  EXPECT_EQ(ValuesOf(iback), ValuesOf(*iv));
}

TEST(Vector, StreamClaimsBeyondTheDataAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Writes each int32 as 4 little-endian bytes by shifting, the layout of the integer images
  // above.
  auto ints = [](std::initializer_list<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values)
      for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return out;
  };
  const Case cases[] = {{"huge last index", ints({1, 2000000000, 5, 6})},
                        {"one element far out", ints({2000000000, 2000000000, 5})},
                        {"first above last", ints({3, 2, 5, 6})},
                        {"index 0", ints({0, 2, 5, 6, 7})},
                        {"one value short", ints({1, 3, 5, 6})},
                        {"indices only half there", {1, 0, 0, 0, 2, 0}}};
  // Each case is a first and last index followed by values; each must be refused with 11, 12 left
  // in place, so the checks come before any resize or store.
  for (const Case& c : cases) {
    auto iv = MakeIntVector({11, 12});
    TMemoryStream s;
    FillBytes(s, c.bytes);
    EXPECT_FALSE(iv->LoadFromStream(&s, true)) << c.what;
    EXPECT_EQ(ValuesOf(*iv), (std::vector<int32_t>{11, 12})) << c.what;
  }
  // The same for the extended indices of TVector: 1e300 and NaN as indices.
  TMemoryStream s;
  // Extended indices 1 and 1e300 with one value: an index far beyond any int is refused like the
  // int cases.
  WriteExtendedToStream(s, 1);
  WriteExtendedToStream(s, 1e300L);
  WriteExtendedToStream(s, 5);
  s.SetPosition(0);
  auto v = MakeVector({1, 2});
  EXPECT_FALSE(v->LoadFromStream(&s, true));
  TMemoryStream n;
  WriteExtendedToStream(n, 1);
  // NaN as the last index is refused as well, and the vector keeps its two elements.
  WriteExtendedToStream(n, NAN);
  n.SetPosition(0);
  EXPECT_FALSE(v->LoadFromStream(&n, true));
  EXPECT_EQ(v->NrOfElem(), 2);
}

TEST(Vector, TextFileRoundTrips) {
  const std::vector<double> values = {1.5, -2.25e-7, 123456.789, 0, -1e200};
  auto v = MakeVector(values);
  TScratchFile file;
  // Precision -2 writes enough digits to read each value back to within one part in 1e16.
  ASSERT_TRUE(v->StoreOnFile(0, 0, -2, file.Path));
  TVector back(nullptr);
  ASSERT_TRUE(back.LoadFromFile(file.Path, true));
  ASSERT_EQ(back.NrOfElem(), 5);
  for (int i = 1; i <= 5; ++i)
    EXPECT_NEAR(back.Elem(i), values[i - 1], std::fabs(values[i - 1]) * 1e-16);

  ASSERT_TRUE(v->StoreOnFile(4, 2, -1, file.Path));
  // Precision -1 writes five significant digits in exponent form with a four-digit exponent,
  // positive values led by a space, after the index range line, with CRLF line ends.
  EXPECT_EQ(file.Read(), "2 4\r\n-2.2500E-0007\r\n 1.2346E+0005\r\n 0.0000E+0000\r\n");
  ASSERT_TRUE(v->StoreOnFile(1, 2, 3, file.Path));
  // A positive precision writes that many decimals in fixed point, so -2.25e-7 becomes -0.000.
  EXPECT_EQ(file.Read(), "1 2\r\n1.500\r\n-0.000\r\n");
  ASSERT_TRUE(v->StoreOnFile(1, 1, -9, file.Path));  // below -2 counts as 2
  EXPECT_EQ(file.Read(), "1 1\r\n1.50\r\n");

  auto iv = MakeIntVector({5, -7, INT_MIN});
  ASSERT_TRUE(iv->StoreOnFile(0, 0, file.Path));
  // The integer version takes no precision and writes full values, INT_MIN included.
  EXPECT_EQ(file.Read(), "1 3\r\n5\r\n-7\r\n-2147483648\r\n");
  TIntVector iback(nullptr);
  ASSERT_TRUE(iback.LoadFromFile(file.Path, true));
  EXPECT_EQ(ValuesOf(iback), ValuesOf(*iv));
  EXPECT_FALSE(iback.LoadFromFile(file.Path + ".missing", true));
}

TEST(Vector, TextFileReadingIsTolerantButChecked) {
  // CRLF, LF and CR all end a value and surrounding spaces are skipped; without resizing, elements
  // 2 ... 4 take 7.5, the unreadable oops and 8.
  TScratchFile partial("2 4\r\n  7.5 \n oops\r8\n");
  auto v = MakeVector({1, 1, 1, 1, 1});
  ASSERT_TRUE(v->LoadFromFile(partial.Path, false));
  // The oops leaves element 3 at its old 1; elements 1 and 5 lie outside the range 2 ... 4.
  EXPECT_EQ(ValuesOf(*v), (std::vector<double>{1, 7.5, 1, 8, 1}));

  // A billion elements cannot fit in 30 bytes, so the load is refused before resizing and the size
  // stays 5.
  TScratchFile huge("1 1000000000\r\n1\r\n2\r\n3\r\n");  // 30 bytes
  EXPECT_FALSE(v->LoadFromFile(huge.Path, true));
  EXPECT_EQ(v->NrOfElem(), 5);
  TScratchFile far("2000000000 2000000000\r\n5\r\n");
  EXPECT_FALSE(v->LoadFromFile(far.Path, true));
  TScratchFile bad("x y\r\n1\r\n");
  EXPECT_FALSE(v->LoadFromFile(bad.Path, true));
  TScratchFile beyond("1 9\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
  // The refusal comes before any value is stored, so element 1 keeps its 1.
  EXPECT_FALSE(v->LoadFromFile(beyond.Path, false));  // 5 elements < last index 9
  EXPECT_EQ(v->Elem(1), 1);
}

TEST(Vector, AutoDetectReadsPlainLists) {
  TScratchFile list("3.5  -1\r\n\r\nnote without digits\r\n2e3\tx 7\r\n");
  TVector v(nullptr);
  // The third argument reads a plain list without the index header line.
  ASSERT_TRUE(v.LoadFromFile(list.Path, true, true));
  // Two lines hold digits: two elements, filled from the first two numbers.
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{3.5, -1}));
  v.Resize(6);
  // Each whitespace-separated token takes the next element whether it reads or not: note, without
  // and digits pass over elements 3 ... 5, 2e3 fills element 6, and x and 7 fall beyond the six
  // elements.
  ASSERT_TRUE(v.LoadFromFile(list.Path, false, true));
  // Unreadable tokens leave their element unchanged.
  EXPECT_EQ(ValuesOf(v), (std::vector<double>{3.5, -1, 0, 0, 0, 2000}));
  EXPECT_FALSE(v.LoadFromFile(list.Path + ".missing", false, true));
}

TEST(Vector, ASCRoundTripsAndErrors) {
  auto v = MakeVector({1.25, -3.5, 100});
  TScratchFile file;
  // The second argument is the number of decimals, and the empty comment gets the default first
  // line naming the class and the path.
  ASSERT_EQ(v->ExportAsASC(file.Path, 3, ""), 0);
  const std::string text = file.Read();
  EXPECT_EQ(text.substr(0, text.find('\r')), "Exported by ZEB TVector component: " + file.Path);
  // Each value is right-aligned in twelve characters with three decimals.
  EXPECT_NE(text.find("       1.250\r\n      -3.500\r\n     100.000\r\n"), std::string::npos);
  TVector back(nullptr);
  std::string comment;
  ASSERT_EQ(back.ImportASC(file.Path, comment), 0);
  EXPECT_EQ(ValuesOf(back), ValuesOf(*v));

  auto iv = MakeIntVector({4, -9});
  // The integer export takes no decimals; the line break in the comment comes back as a space.
  ASSERT_EQ(iv->ExportAsASC(file.Path, "two\nlines"), 0);
  TIntVector iback(nullptr);
  ASSERT_EQ(iback.ImportASC(file.Path, comment), 0);
  EXPECT_EQ(comment, "two lines");
  EXPECT_EQ(ValuesOf(iback), ValuesOf(*iv));

  // With a four-entry flag line, the body has a quoted line and each row a number and a quoted
  // text before the value; only the last field of each row lands in the vector.
  TScratchFile flagged(
      "c\r\n1\r\n3\r\nTRUE TRUE TRUE FALSE\r\n\"x\"\r\n1 \"a\" 2.6\r\n2 \"b\" NAN\r\n3 \"c\" "
      "-1.5\r\n");
  ASSERT_EQ(iback.ImportASC(flagged.Path, comment), 0);
  // 2.6 rounds to 3, NAN reads as 0 and -1.5 goes to the even -2.
  EXPECT_EQ(ValuesOf(iback), (std::vector<int32_t>{3, 0, -2}));  // rounded, halves to even
  TScratchFile shortBody("c\r\n1\r\n4\r\nFALSE FALSE FALSE\r\n1\r\n2\r\n");
  // A body shorter than the claimed 4 rows still loads, giving a vector of the 2 rows present.
  ASSERT_EQ(back.ImportASC(shortBody.Path, comment), 0);
  EXPECT_EQ(ValuesOf(back), (std::vector<double>{1, 2}));
  TScratchFile twoColumns("c\r\n2\r\n1\r\nFALSE FALSE FALSE\r\n1 2\r\n");
  // Two columns cannot go into a vector.
  EXPECT_EQ(back.ImportASC(twoColumns.Path, comment), ascUnsuitable);
  TScratchFile badValue("c\r\n1\r\n2\r\nFALSE FALSE FALSE\r\n1\r\nabc\r\n");
  EXPECT_EQ(back.ImportASC(badValue.Path, comment), ascBadValue);
  TScratchFile tooBig("c\r\n1\r\n2\r\nFALSE FALSE FALSE\r\n1\r\n3e9\r\n");
  // 3e9 exceeds the int range and counts as a bad value for the integer class.
  EXPECT_EQ(iback.ImportASC(tooBig.Path, comment), ascBadValue);
  TScratchFile claims("c\r\n1\r\n999999999\r\nFALSE FALSE FALSE\r\n1\r\n");
  // A row count far beyond the data is refused instead of resizing to it.
  EXPECT_EQ(back.ImportASC(claims.Path, comment), ascCountsExceedData);
  EXPECT_EQ(back.ImportASC(file.Path + ".missing", comment), ascFileNotFound);
  // An unwritable path makes the export return -1.
  EXPECT_EQ(v->ExportAsASC("/nonexistent-dir/x.asc", 3, ""), -1);
}

}  // namespace
}  // namespace zeb
