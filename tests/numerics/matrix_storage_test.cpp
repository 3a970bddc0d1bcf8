// The shape, copy and product rules that TMatrix and TIntMatrix share through their one
// column-major store: results and OnChange events, checked once over both cell types.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "numerics/column_major_store.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace zeb {
namespace {

template <class M>
class MatrixStorage : public testing::Test {
 protected:
  using TCell = typename M::TCell;
  using TVec = std::conditional_t<std::is_same_v<TCell, double>, TVector, TIntVector>;
  using TArray2D = std::vector<std::vector<TCell>>;

  MatrixStorage() {
    m.OnChange = [this](TObject*) { ++events; };
  }
  // m becomes nc x nr with cell (c, r) = 10·c + r, and the event count starts from 0.
  void Shape(int nc, int nr) {
    m.Resize(nc, nr);
    for (int c = 1; c <= nc; ++c)
      for (int r = 1; r <= nr; ++r) m.SetVal(c, r, static_cast<TCell>(10 * c + r));
    events = 0;
  }
  std::vector<TCell> Cells() const {
    std::vector<TCell> cells;
    for (int c = 1; c <= m.NrOfColumns(); ++c)
      for (int r = 1; r <= m.NrOfRows(); ++r) cells.push_back(m.GetVal(c, r));
    return cells;
  }

  M m{nullptr};
  int events = 0;
};

using CellTypes = testing::Types<TMatrix, TIntMatrix>;
TYPED_TEST_SUITE(MatrixStorage, CellTypes);

TYPED_TEST(MatrixStorage, ResizeFiresOnlyWhenTheSizeChanges) {
  this->Shape(2, 3);
  // An unchanged size is success for TMatrix and "nothing resized" for TIntMatrix; neither fires.
  EXPECT_EQ(this->m.Resize(2, 3), (std::is_same_v<TypeParam, TMatrix>));
  EXPECT_EQ(this->events, 0);
  EXPECT_TRUE(this->m.Resize(3, 2));
  EXPECT_EQ(this->events, 1);
  EXPECT_EQ(this->Cells(), (std::vector<typename TypeParam::TCell>{11, 12, 21, 22, 0, 0}));
  // Down to no columns and back: the spare cell must not carry an old value into the growth.
  this->m.Resize(0, 2);
  EXPECT_EQ(this->m.NrOfColumns(), 0);
  EXPECT_EQ(this->m.GetVal(1, 1), 0);
  this->m.Resize(1, 2);
  EXPECT_EQ(this->Cells(), (std::vector<typename TypeParam::TCell>{0, 0}));
}

TYPED_TEST(MatrixStorage, ResizeAndClearClearsAtAnUnchangedSize) {
  this->Shape(2, 2);
  this->m.ResizeAndClear(2, 2);
  EXPECT_EQ(this->Cells(), (std::vector<typename TypeParam::TCell>{0, 0, 0, 0}));
}

TYPED_TEST(MatrixStorage, RemovingLinesKeepsTheOthersInOrder) {
  this->Shape(3, 3);
  EXPECT_FALSE(this->m.RemoveRow(0));
  EXPECT_FALSE(this->m.RemoveColumn(4));
  EXPECT_EQ(this->events, 0);
  EXPECT_TRUE(this->m.RemoveRow(2));
  EXPECT_TRUE(this->m.RemoveColumn(1));
  EXPECT_EQ(this->events, 2);
  EXPECT_EQ(this->Cells(), (std::vector<typename TypeParam::TCell>{21, 23, 31, 33}));
  this->m.Resize(1, 1);
  EXPECT_FALSE(this->m.RemoveRow(1));  // the only row stays
  EXPECT_FALSE(this->m.RemoveColumn(1));
}

TYPED_TEST(MatrixStorage, TransposeAcrossTiles) {
  // Larger than one tile in both directions, and not square.
  this->Shape(70, 45);
  EXPECT_TRUE(this->m.Transpose());
  EXPECT_EQ(this->events, 1);
  ASSERT_EQ(this->m.NrOfColumns(), 45);
  ASSERT_EQ(this->m.NrOfRows(), 70);
  for (int c = 1; c <= 45; ++c)
    for (int r = 1; r <= 70; ++r) ASSERT_EQ(this->m.GetVal(c, r), 10 * r + c) << c << "," << r;
}

TYPED_TEST(MatrixStorage, ExchangesNeedValidIndices) {
  this->Shape(2, 2);
  this->m.ExchangeRows(1, 3);
  this->m.ExchangeColumns(0, 1);
  EXPECT_EQ(this->events, 0);
  this->m.ExchangeRows(1, 2);
  this->m.ExchangeColumns(1, 2);
  this->m.ExchangeColumns(2, 2);  // valid, changes nothing, still announced
  EXPECT_EQ(this->events, 3);
  EXPECT_EQ(this->Cells(), (std::vector<typename TypeParam::TCell>{22, 21, 12, 11}));
}

// Copies into the matrix announce every cell they store, as if through SetVal, and then the
// copy as a whole; CopyFromArray only the cells.
TYPED_TEST(MatrixStorage, CopiesAnnounceEveryStoredCell) {
  this->Shape(3, 3);
  TypeParam source(nullptr);
  source.Resize(2, 2);
  source.Fill(7);
  this->m.CopyFrom(&source, 1, 1, 2, 2, 3, 2);  // two of the four cells land inside
  EXPECT_EQ(this->events, 3);

  this->events = 0;
  typename TestFixture::TVec line(nullptr);
  line.Resize(4);
  line.Fill(5);
  this->m.CopyFromVec(dimX, &line, 0, 0, 2, 1);  // two of four along row 1
  EXPECT_EQ(this->events, 3);

  this->events = 0;
  this->m.CopyFromArray(typename TestFixture::TArray2D{{1, 2}, {3, 4}}, 3, 3);  // one lands
  EXPECT_EQ(this->events, 1);
  EXPECT_EQ(this->Cells(),
            (std::vector<typename TypeParam::TCell>{11, 12, 13, 5, 22, 23, 5, 7, 1}));
  EXPECT_THROW(this->m.CopyFromArray(typename TestFixture::TArray2D{{1, 2}, {3}}, 1, 1),
               EZEBMatrixError);

  this->events = 0;
  TypeParam copy(nullptr);
  int copyEvents = 0;
  copy.OnChange = [&](TObject*) { ++copyEvents; };
  copy.Clone(&this->m);
  EXPECT_EQ(copyEvents, 1 + 9 + 1);  // the resize, every cell, the clone
}

TYPED_TEST(MatrixStorage, ProductsAnnounceTheResultCellsAndTheOperand) {
  this->Shape(2, 3);  // 3 rows x 2 columns
  TypeParam b(nullptr), res(nullptr);
  b.Resize(4, 2);
  b.Fill(1);
  int resEvents = 0;
  res.OnChange = [&](TObject*) { ++resEvents; };
  ASSERT_TRUE(this->m.Multiply(&b, &res));
  EXPECT_EQ(resEvents, 1 + 12);  // resized, then every cell
  EXPECT_EQ(this->events, 1);
  EXPECT_EQ(res.GetVal(4, 3), 13 + 23);

  resEvents = 0;
  ASSERT_TRUE(this->m.EMult(&this->m, &res));
  EXPECT_EQ(resEvents, 2);  // resized to 2 x 3, then its cells
  EXPECT_EQ(this->events, 2);
  EXPECT_EQ(res.GetVal(2, 3), 23 * 23);
}

TEST(ColumnMajorStore, PasteBlockSkipsAndNeverAsksForOutsideCells) {
  TColumnMajorStore<int32_t> store(3, 2);
  int asked = 0;
  const size_t stored = store.PasteBlock(4, 4, 0, 2, [&](int i, int j) {
    ++asked;
    EXPECT_GE(i, 1);  // column 0 lies outside
    EXPECT_EQ(j, 0);  // only row 2 lies inside
    return 10 * i + j;
  });
  EXPECT_EQ(stored, 3u);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(store.Get(1, 2), 10);
  EXPECT_EQ(store.Get(3, 2), 30);
  EXPECT_EQ(store.Get(1, 1), 0);
}

}  // namespace
}  // namespace zeb
