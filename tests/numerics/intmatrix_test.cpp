#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/filesys.h"
#include "core/streams_test_util.h"
#include "numerics/matrix.h"

namespace zeb {
namespace {

using testing_util::TempFile;

constexpr int kIntMax = std::numeric_limits<int32_t>::max();
constexpr int kIntMin = std::numeric_limits<int32_t>::min();

// Cells given column by column.
std::unique_ptr<TIntMatrix> MakeIntMatrix(int nc, int nr, const std::vector<int>& colMajor) {
  auto m = std::make_unique<TIntMatrix>(nullptr);
  m->Resize(nc, nr);
  for (size_t i = 0; i < colMajor.size(); ++i)
    m->SetVal(static_cast<int>(i) / nr + 1, static_cast<int>(i) % nr + 1, colMajor[i]);
  return m;
}

std::vector<int> CellsOf(const TIntMatrix& m) {
  std::vector<int> cells;
  for (int c = 1; c <= m.NrOfColumns(); ++c)
    for (int r = 1; r <= m.NrOfRows(); ++r) cells.push_back(m.GetVal(c, r));
  return cells;
}

std::vector<std::tuple<int, int, int>> EntriesOf(const TIntMatrix& m) {
  std::vector<std::tuple<int, int, int>> entries;
  for (int i = 1; i <= m.SparseNumElem(); ++i) {
    const TSpMatElemInt e = m.SparseEntry(i);
    entries.emplace_back(e.colidx, e.rowidx, e.value);
  }
  return entries;
}

// ---- dense --------------------------------------------------------------------------------------

TEST(IntMatrix, AccessIsNeutralOutsideAndNotifiesOnlyInside) {
  TIntMatrix m(nullptr);
  EXPECT_EQ(m.NrOfColumns(), 1);
  EXPECT_EQ(m.GetVal(1, 1), 0);
  int events = 0;
  m.OnChange = [&](TObject*) { ++events; };
  EXPECT_TRUE(m.Resize(3, 2));
  EXPECT_FALSE(m.Resize(3, 2));  // unchanged size
  events = 0;
  m.SetVal(4, 1, 9);
  m.SetVal(0, 1, 9);
  EXPECT_EQ(events, 0);
  m.SetVal(3, 2, 9);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(m.GetVal(3, 2), 9);
  EXPECT_EQ(m.GetVal(3, 3), 0);
}

TEST(IntMatrix, ResizeKeepsCellsAndResizeAndClearClearsEvenAtTheSameSize) {
  auto m = MakeIntMatrix(2, 2, {1, 2, 3, 4});
  m->Resize(3, 1);
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 3, 0}));
  m->Fill(5);
  EXPECT_FALSE(m->ResizeAndClear(3, 1));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{0, 0, 0}));
}

TEST(IntMatrix, SumAndTraceRaiseInsteadOfWrapping) {
  auto m = MakeIntMatrix(2, 2, {kIntMax, 1, -5, kIntMax});
  EXPECT_THROW(m->Sum(0, 0, 0, 0), EZEBMatrixError);
  EXPECT_THROW(m->Trace(), EZEBMatrixError);
  EXPECT_EQ(m->Sum(1, 1, 1, 1), kIntMax);
  EXPECT_EQ(m->Sum(2, 1, 2, 1), -5);
  auto n = MakeIntMatrix(2, 2, {kIntMax, kIntMin, 1, -1});
  EXPECT_EQ(n->Sum(0, 0, 0, 0), -1);  // intermediate sums beyond 32 bits are fine
  EXPECT_EQ(n->Trace(), kIntMax - 1);
}

TEST(IntMatrix, ArithmeticOverflowRaisesAndLeavesTheMatrixUnchanged) {
  auto m = MakeIntMatrix(2, 1, {1, kIntMax / 2 + 1});
  const std::vector<int> before = CellsOf(*m);
  EXPECT_THROW(m->SMult(2), EZEBMatrixError);
  EXPECT_THROW(m->SAdd(kIntMax), EZEBMatrixError);
  auto b = MakeIntMatrix(2, 1, {0, kIntMax});
  EXPECT_THROW(m->Add(b.get()), EZEBMatrixError);
  TIntMatrix res(nullptr);
  EXPECT_THROW(m->EMult(b.get(), &res), EZEBMatrixError);
  EXPECT_EQ(CellsOf(*m), before);

  auto x = MakeIntMatrix(2, 1, {3, -4});
  auto y = MakeIntMatrix(2, 1, {5, 6});
  EXPECT_TRUE(x->Add(y.get()));
  EXPECT_EQ(CellsOf(*x), (std::vector<int>{8, 2}));
  EXPECT_TRUE(x->Subtract(y.get()));
  x->SMult(-3);
  x->SAdd(1);
  EXPECT_EQ(CellsOf(*x), (std::vector<int>{-8, 13}));
  EXPECT_TRUE(x->EMult(y.get(), &res));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{-40, 78}));
  auto other = MakeIntMatrix(1, 2, {0, 0});
  EXPECT_FALSE(x->Add(other.get()));
}

TEST(IntMatrix, ProductsMatchNumpyAndRefuseOverflow) {
  // numpy: A = [[1,-2,3],[4,5,-6]], B = [[7,8],[9,-10],[11,12]]; A@B, A@A.T, A.T@A.
  auto a = MakeIntMatrix(3, 2, {1, 4, -2, 5, 3, -6});
  auto b = MakeIntMatrix(2, 3, {7, 9, 11, 8, -10, 12});
  TIntMatrix res(nullptr);
  ASSERT_TRUE(a->Multiply(b.get(), &res));
  EXPECT_EQ(std::pair(res.NrOfColumns(), res.NrOfRows()), std::pair(2, 2));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{22, 7, 64, -90}));
  ASSERT_TRUE(a->MultiplyTransposed(a.get(), &res));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{14, -24, -24, 77}));
  ASSERT_TRUE(a->TransposeAndMultiply(a.get(), &res));
  EXPECT_EQ(CellsOf(res), (std::vector<int>{17, 18, -21, 18, 29, -36, -21, -36, 45}));
  EXPECT_FALSE(a->Multiply(a.get(), &res));  // 3 columns against 2 rows
  EXPECT_THROW(a->Multiply(b.get(), a.get()), EZEBMatrixError);

  // 3·(-2^31)² leaves even 64 bits; 2·(2^31-1)² only 32 bits. Both leave res as it was.
  auto row = MakeIntMatrix(3, 1, {kIntMin, kIntMin, kIntMin});
  auto col = MakeIntMatrix(1, 3, {kIntMin, kIntMin, kIntMin});
  EXPECT_THROW(row->Multiply(col.get(), &res), EZEBMatrixError);
  auto big = MakeIntMatrix(2, 1, {kIntMax, kIntMax});
  EXPECT_THROW(big->MultiplyTransposed(big.get(), &res), EZEBMatrixError);
  EXPECT_EQ(res.NrOfColumns(), 3);
}

TEST(IntMatrix, StatisticsMatchReferenceValues) {
  // Mean and sample variance from numpy (mean, var(ddof=1)).
  auto m = MakeIntMatrix(3, 4, {3, -1, 4, 1, -5, 9, 2, 6, 5, 3, 5, -8});
  double mean = 0, variance = 0;
  m->MeanVar(0, 0, 0, 0, mean, variance);
  EXPECT_DOUBLE_EQ(mean, 2.0);
  EXPECT_NEAR(variance, 22.545454545454547, 1e-12);
  int lo = 0, hi = 0;
  m->MinMax(0, 0, 0, 0, lo, hi);
  EXPECT_EQ(lo, -8);
  EXPECT_EQ(hi, 9);
  m->MinMax(2, 1, 2, 2, lo, hi);  // column 2, rows 1..2: -5, 9
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 9);
  EXPECT_EQ(m->CountValues(0, 0, 0, 0, 3, 5), 5);
  EXPECT_EQ(m->CountMaskedZeros(0, 0, 0, 0, 1), 4);  // the even cells 4, 2, 6, -8
  EXPECT_DOUBLE_EQ(m->Percentile(50, 0, 0, 0, 0), 3);
  int c = 0, r = 0;
  m->Find(0, 0, 0, 0, 8, c, r);
  EXPECT_EQ(std::pair(c, r), std::pair(2, 2));
  TBool2DArray above;
  EXPECT_EQ(m->Dichotomize(4, above), 4);  // 9, 6, 5, 5
  EXPECT_TRUE(above[1][1]);
  EXPECT_FALSE(above[1][0]);
  EXPECT_THROW(m->GeometricMean(0, 0, 0, 0), EZEBMatrixError);
}

TEST(IntMatrix, FingerprintIsTheCrcOfTheBytePlanes) {
  // zlib.crc32 of the byte planes of the little-endian cells 1, -2, 300, 70000.
  auto m = MakeIntMatrix(2, 2, {1, -2, 300, 70000});
  EXPECT_EQ(m->CRCofData(), "4F96FC31EC77FA42E8DBDB679FDCEBF1");
}

TEST(IntMatrix, SortRowsReportsEveryExchange) {
  auto m = MakeIntMatrix(2, 4, {3, 1, 4, 2, 30, 10, 40, 20});
  std::vector<int> order = {1, 2, 3, 4};  // follows the rows through the exchange events
  m->OnSortExchange = [&](TObject*, uint8_t what, int i1, int i2, int, int) {
    EXPECT_EQ(what, 2);
    std::swap(order[i1 - 1], order[i2 - 1]);
  };
  m->SortRows(1, true, 0, 0, 0, 0);
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 2, 3, 4, 10, 20, 30, 40}));
  EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
  m->OnSortExchange = nullptr;
  m->SortCols(1, false, 0, 0, 0, 0);
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{10, 20, 30, 40, 1, 2, 3, 4}));
}

TEST(IntMatrix, ShapeOperations) {
  auto m = MakeIntMatrix(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(m->Transpose());
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 3, 5, 2, 4, 6}));
  EXPECT_TRUE(m->RemoveRow(2));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{1, 5, 2, 6}));
  EXPECT_TRUE(m->RemoveColumn(1));
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{2, 6}));
  m->MirrorRows();
  EXPECT_EQ(CellsOf(*m), (std::vector<int>{6, 2}));
  TIntMatrix dest(nullptr);
  dest.Resize(3, 3);
  dest.CopyFrom(m.get(), 1, 1, 1, 2, 3, 2);  // the part beyond the matrix is dropped
  EXPECT_EQ(CellsOf(dest), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 6, 2}));
  TInt2DArray a;
  dest.CopyToArray(a, 3, 3, 2, 3);
  EXPECT_EQ(a, (TInt2DArray{{6, 2}}));
  EXPECT_THROW(dest.CopyFromArray({{1, 2}, {3}}, 1, 1), EZEBMatrixError);
}

// ---- sparse -------------------------------------------------------------------------------------

TEST(IntMatrixSparse, SetValGrowsAndKeepsOrder) {
  auto m = TIntMatrix::CreateSparse(nullptr, 10);
  EXPECT_EQ(m->NrOfColumns(), 0);
  m->SetVal(5, 3, 7);
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(5, 3));
  EXPECT_EQ(m->GetVal(5, 3), 7);
  EXPECT_EQ(m->GetVal(1, 1), 0);
  m->Fill(0);
  for (auto [c, r] : {std::pair(2, 1), std::pair(1, 5), std::pair(1, 2)})
    m->SetVal(c, r, c * 10 + r);
  m->SetVal(1, 5, -1);  // existing entry: replaced, not added
  EXPECT_EQ(EntriesOf(*m),
            (std::vector<std::tuple<int, int, int>>{{1, 2, 12}, {1, 5, -1}, {2, 1, 21}}));
  for (int i = 1; i <= 8; ++i) m->SetVal(9, i, i);
  EXPECT_EQ(m->SparseCapacity(), 20);  // the eleventh entry grew it by the step
  m->Fill(3);
  EXPECT_EQ(m->SparseNumElem(), 11);
  EXPECT_EQ(m->GetVal(1, 5), 3);
  EXPECT_EQ(m->GetVal(2, 2), 0);
}

TEST(IntMatrixSparse, KeepsDeclaredDimensionsWhenCellsAreSet) {
  auto m = TIntMatrix::CreateSparse(nullptr, 4);
  m->Resize(100, 50);
  m->SetVal(5, 3, 7);
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(100, 50));
  m->SparseToArray();
  EXPECT_EQ(std::pair(m->NrOfColumns(), m->NrOfRows()), std::pair(100, 50));
  EXPECT_EQ(m->GetVal(5, 3), 7);
}

TEST(IntMatrixSparse, ConversionsTransposeResizeAndStatistics) {
  TIntMatrix m(nullptr);
  m.Resize(3, 3);
  m.FillDiag(1);
  m.ArrayToSparse(2);
  EXPECT_TRUE(m.IsSparse());
  EXPECT_EQ(m.SparseNumElem(), 3);
  EXPECT_EQ(m.Trace(), 3);
  m.SparseToArray();
  EXPECT_EQ(CellsOf(m), (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

  auto s = TIntMatrix::CreateSparse(nullptr, 1);
  s->SetVal(1, 2, 5);
  s->SetVal(3, 1, -4);
  EXPECT_TRUE(s->Transpose());
  EXPECT_EQ(EntriesOf(*s), (std::vector<std::tuple<int, int, int>>{{1, 3, -4}, {2, 1, 5}}));
  EXPECT_EQ(std::pair(s->NrOfColumns(), s->NrOfRows()), std::pair(2, 3));

  // The statistics count the cells without an entry as zeros, like the dense form.
  auto dense = MakeIntMatrix(2, 3, {0, 0, -4, 5, 0, 0});
  double m1 = 0, v1 = 0, m2 = 0, v2 = 0, sk1 = 0, ku1 = 0, sk2 = 0, ku2 = 0;
  s->MeanVar(0, 0, 0, 0, m1, v1);
  dense->MeanVar(0, 0, 0, 0, m2, v2);
  s->SkewKurt(0, 0, 0, 0, sk1, ku1);
  dense->SkewKurt(0, 0, 0, 0, sk2, ku2);
  EXPECT_EQ(std::tuple(m1, v1, sk1, ku1), std::tuple(m2, v2, sk2, ku2));
  int lo = 0, hi = 0;
  s->MinMax(1, 1, 1, 3, lo, hi);
  EXPECT_EQ(std::pair(lo, hi), std::pair(-4, 0));
  EXPECT_EQ(s->Sum(0, 0, 0, 0), 1);

  EXPECT_TRUE(dense->Add(s.get()));
  EXPECT_EQ(CellsOf(*dense), (std::vector<int>{0, 0, -8, 10, 0, 0}));
  EXPECT_FALSE(s->Add(dense.get()));
  EXPECT_THROW(s->SortRows(1, true, 0, 0, 0, 0), EZEBMatrixError);

  EXPECT_FALSE(s->Resize(2, 2));  // drops the entry at row 3
  EXPECT_EQ(EntriesOf(*s), (std::vector<std::tuple<int, int, int>>{{2, 1, 5}}));
  EXPECT_EQ(s->GetVal(1, 3), 0);
  s->ResizeAndClear(2, 2);
  EXPECT_EQ(s->SparseNumElem(), 0);
}

// ---- files --------------------------------------------------------------------------------------

TEST(IntMatrixFiles, BinaryFileLayoutAndRoundTrip) {
  auto m = MakeIntMatrix(2, 3, {1, -2, 3, 70000, kIntMin, kIntMax});
  m->SetDataID("ids");
  TempFile file;
  m->SaveBinary(file.Path);
  const std::string bytes = file.Read();
  ASSERT_EQ(bytes.size(), 8192u);
  // Format code at offset 272, then row 1 of the cells (column index fastest): 1, 70000.
  EXPECT_EQ(bytes.substr(272, 4), std::string("\x02\0\0\0", 4));
  EXPECT_EQ(bytes.substr(4096, 8), std::string("\x01\0\0\0\x70\x11\x01\0", 8));
  TIntMatrix back(nullptr);
  int nc = 0, nr = 0, format = 0;
  std::string id;
  EXPECT_TRUE(back.ReadBinaryHeader(file.Path, nc, nr, id, format));
  EXPECT_EQ(std::tuple(nc, nr, id, format), std::tuple(2, 3, std::string("ids"), 2));
  ASSERT_EQ(back.LoadBinary(file.Path), 0);
  EXPECT_EQ(CellsOf(back), CellsOf(*m));
  EXPECT_EQ(back.DataID(), "ids");
  // A sparse matrix of any declared size takes the file's cells without a dense detour.
  auto sparse = TIntMatrix::CreateSparse(nullptr, 1);
  sparse->Resize(1 << 30, 1 << 30);
  ASSERT_EQ(sparse->LoadBinary(file.Path), 0);
  EXPECT_FALSE(sparse->IsSparse());
  EXPECT_EQ(CellsOf(*sparse), CellsOf(*m));
}

TEST(IntMatrixFiles, BinaryReaderRefusesForeignAndShortFiles) {
  TMatrix doubles(nullptr);
  TempFile file;
  doubles.SaveBinary(file.Path);
  TIntMatrix m(nullptr);
  EXPECT_EQ(m.LoadBinary(file.Path), -2);  // format 1
  std::string header(4096, '\0');
  header[0] = '\xFF';  // 255 x 255 cells announced, none present
  header[4] = '\xFF';
  header[272] = 2;
  TempFile shortFile(header);
  EXPECT_EQ(m.LoadBinary(shortFile.Path), -3);
  EXPECT_EQ(m.LoadBinary(file.Path + ".missing"), -1);
  EXPECT_EQ(std::pair(m.NrOfColumns(), m.NrOfRows()), std::pair(1, 1));
}

TEST(IntMatrixFiles, ASCRoundTripAndRounding) {
  auto m = MakeIntMatrix(2, 2, {1, -2, kIntMax, kIntMin});
  TempFile file;
  ASSERT_EQ(m->ExportAsASC(file.Path, ""), 0);
  TIntMatrix back(nullptr);
  std::string comment;
  ASSERT_EQ(back.ImportASC(file.Path, comment), 0);
  EXPECT_EQ(CellsOf(back), CellsOf(*m));
  EXPECT_EQ(comment, "Exported by ZEB TIntMatrix component: " + file.Path);

  const std::string head = "c\r\n3\r\n1\r\nFALSE FALSE FALSE\r\n";
  TempFile reals(head + "2.5 -3.5 7.6\r\n");
  ASSERT_EQ(back.ImportASC(reals.Path, comment), 0);
  EXPECT_EQ(CellsOf(back), (std::vector<int>{2, -4, 8}));  // halves to even
  const std::vector<int> kept = CellsOf(back);
  TempFile huge(head + "1 2 3e10\r\n");
  EXPECT_EQ(back.ImportASC(huge.Path, comment), ascBadValue);
  TempFile text(head + "1 x 3\r\n");
  EXPECT_EQ(back.ImportASC(text.Path, comment), ascBadValue);
  EXPECT_EQ(back.ImportASC(file.Path + ".missing", comment), ascFileNotFound);
  EXPECT_EQ(CellsOf(back), kept);
}

TEST(IntMatrixFiles, SparseFileRoundTripsAndRefusesDamage) {
  auto s = TIntMatrix::CreateSparse(nullptr, 3);
  s->Resize(10, 20);
  s->SetVal(4, 2, -9);
  s->SetVal(1, 7, 12);
  TempFile file;
  ASSERT_TRUE(s->StoreSparseMat(file.Path));
  auto back = TIntMatrix::CreateSparse(nullptr, 1);
  ASSERT_TRUE(back->LoadSparseMat(file.Path));
  EXPECT_EQ(EntriesOf(*back), EntriesOf(*s));
  EXPECT_EQ(std::pair(back->NrOfColumns(), back->NrOfRows()), std::pair(10, 20));
  EXPECT_EQ(back->SparseAllocBy(), 3);

  std::string bytes = file.Read();
  std::string swapped = bytes;  // entries out of order
  std::swap_ranges(swapped.begin() + 24, swapped.begin() + 36, swapped.begin() + 36);
  std::string overcount = bytes;  // more entries than the file holds
  overcount[20] = 3;
  std::string outside = bytes;  // column beyond the dimensions
  outside[24] = 11;
  for (const std::string& damaged : {swapped, overcount, outside, bytes.substr(0, 20)}) {
    TempFile bad(damaged);
    EXPECT_FALSE(back->LoadSparseMat(bad.Path));
  }
  EXPECT_EQ(EntriesOf(*back), EntriesOf(*s));
}

}  // namespace
}  // namespace zeb
