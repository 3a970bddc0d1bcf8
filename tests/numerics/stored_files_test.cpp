// Files of every matrix and vector file form, written by the suite at commit e5cf308 and kept in
// tests/data/fixtures/: whatever the storage behind the classes becomes, each reader must go on
// reading them to the values they were written from, kept below.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numerics/matrix.h"
#include "numerics/vector.h"
#include "platform/stream.h"
#include "tests/support/paths.h"

namespace zeb {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();

// What a reader produced: the size, the cells with the column index outer (a vector is one
// column), the matrix's DataID, and the comment and texts of an ASC table.
struct TReadBack {
  int Cols = 0;
  int Rows = 0;
  std::vector<double> Cells;
  std::string Id;
  std::string Comment;
  TStr2DArray Texts;
};

// The written cells. The TMatrix files hold 4 columns x 2 rows, the TIntMatrix files 3 x 2.
const std::vector<double> kMatrixCells = {-0.0, -kMax, 0.1, kNaN, 1e-300, 5e-324, 1.0 / 3.0, kInf};
// ASC files hold NaN and the infinities as NAN, which reads as 0.
const std::vector<double> kMatrixAscCells = {-0.0, -kMax, 0.1, 0, 1e-300, 5e-324, 1.0 / 3.0, 0};
const std::vector<double> kIntMatrixCells = {kIntMin, kIntMax, -1, 7, 0, 1000000};
const TStr2DArray kTexts = {{"a b", "quote\"d"}, {"", "two lines"}};  // written "two\nlines"
// The sparse file holds 4 x 3 cells with three entries.
const std::vector<double> kSparseCells = {kIntMin, 0, 0, 0, 0, kIntMax, 0, 0, 0, 0, -7, 0};
const std::vector<double> kVector = {-0.0, 0.1, 1e-300, -kMax, kNaN, 5e-324, kInf, 1.0 / 3.0};
const std::vector<double> kIntVector = {kIntMin, -1, 0, kIntMax, 42};

template <class C>
constexpr bool kIsVector = requires(const C& v) {
  v.NrOfElem();
};

template <class C>
void TakeContent(const C& object, TReadBack& back) {
  if constexpr (kIsVector<C>) {
    back.Cols = 1;
    back.Rows = object.NrOfElem();
    for (int i = 1; i <= back.Rows; ++i) back.Cells.push_back(object.Elem(i));
  } else {
    back.Cols = object.NrOfColumns();
    back.Rows = object.NrOfRows();
    for (int c = 1; c <= back.Cols; ++c) {
      for (int r = 1; r <= back.Rows; ++r) back.Cells.push_back(object.Elem(c, r));
    }
    back.Id = object.DataID();
  }
}

// Loaders of one form into a fresh object; true on success. The ASC loader keeps the comment
// and texts in the read-back.
template <class C>
using TLoad = std::function<bool(C&, const std::string& Path, TReadBack&)>;

template <class C>
bool Binary(C& object, const std::string& path, TReadBack&) {
  return object.LoadBinary(path) == 0;
}

template <class C>
TLoad<C> Xml(const std::string& id) {
  return [id](C& object, const std::string& path, TReadBack&) {
    return object.LoadFromXMLFile(path, id);
  };
}

template <class C>
bool Asc(C& object, const std::string& path, TReadBack& back) {
  if constexpr (kIsVector<C>) {
    return object.ImportASC(path, back.Comment) == 0;
  } else {
    return object.ImportASC(path, back.Comment, back.Texts) == 0;
  }
}

template <class C>
bool TextBlock(C& object, const std::string& path, TReadBack&) {
  return object.LoadFromFile(path, true);
}

// The binary block streams are read from the start of a stream holding the file's bytes.
template <class C>
bool StreamBlock(C& object, const std::string& path, TReadBack&) {
  TMemoryStream stream;
  stream.LoadFromFile(path);
  return object.LoadFromStream(&stream, true);
}

bool Sparse(TIntMatrix& object, const std::string& path, TReadBack&) {
  return object.LoadSparseMat(path);
}

using TReader = std::function<std::optional<TReadBack>(const std::string& Path)>;

template <class C>
TReader Reader(TLoad<C> Load) {
  return [Load](const std::string& path) -> std::optional<TReadBack> {
    C object(nullptr);
    TReadBack back;
    if (!Load(object, path, back)) return std::nullopt;
    TakeContent(object, back);
    return back;
  };
}

struct TStoredFile {
  const char* Name;
  TReader Read;
  TReadBack Expected;
};

TReadBack Want(int cols, int rows, std::vector<double> cells, std::string id = "",
               std::string comment = "", TStr2DArray texts = {}) {
  return {cols, rows, std::move(cells), std::move(id), std::move(comment), std::move(texts)};
}

std::vector<TStoredFile> StoredFiles() {
  const TReadBack matrix = Want(4, 2, kMatrixCells);
  const TReadBack intMatrix = Want(3, 2, kIntMatrixCells);
  return {
      {"matrix.bin", Reader<TMatrix>(Binary<TMatrix>),
       Want(4, 2, kMatrixCells, "cells & <values>")},
      {"matrix.xml", Reader<TMatrix>(Xml<TMatrix>("cells & <values>")), matrix},
      {"matrix.asc", Reader<TMatrix>(Asc<TMatrix>),
       Want(4, 2, kMatrixAscCells, "", "awkward cells")},
      {"matrix_texts.asc", Reader<TMatrix>(Asc<TMatrix>),
       Want(4, 2, kMatrixAscCells, "", "with texts", kTexts)},
      {"matrix.txt", Reader<TMatrix>(TextBlock<TMatrix>), matrix},
      {"matrix.stream", Reader<TMatrix>(StreamBlock<TMatrix>), matrix},

      {"intmatrix.bin", Reader<TIntMatrix>(Binary<TIntMatrix>),
       Want(3, 2, kIntMatrixCells, "int cells")},
      {"intmatrix.xml", Reader<TIntMatrix>(Xml<TIntMatrix>("int cells")), intMatrix},
      {"intmatrix.asc", Reader<TIntMatrix>(Asc<TIntMatrix>),
       Want(3, 2, kIntMatrixCells, "", "Exported by ZEB TIntMatrix component: intmatrix.asc")},
      {"intmatrix_texts.asc", Reader<TIntMatrix>(Asc<TIntMatrix>),
       Want(3, 2, kIntMatrixCells, "", "with texts", kTexts)},
      {"intmatrix.txt", Reader<TIntMatrix>(TextBlock<TIntMatrix>), intMatrix},
      {"intmatrix.stream", Reader<TIntMatrix>(StreamBlock<TIntMatrix>), intMatrix},
      {"intmatrix.sparse", Reader<TIntMatrix>(Sparse), Want(4, 3, kSparseCells)},

      {"vector.stream", Reader<TVector>(StreamBlock<TVector>), Want(1, 8, kVector)},
      // 17 significant digits in exponent form: exact but for the sign of zero.
      {"vector.txt", Reader<TVector>(TextBlock<TVector>),
       Want(1, 8, {0.0, 0.1, 1e-300, -kMax, kNaN, 5e-324, kInf, 1.0 / 3.0})},
      // 5 significant digits in exponent form. -1.7977E+0308 lies beyond the double range: it
      // is not read, and the element keeps the 0 of the resized vector.
      {"vector_short.txt", Reader<TVector>(TextBlock<TVector>),
       Want(1, 8, {0.0, 0.1, 1e-300, 0.0, kNaN, 5e-324, kInf, 0.33333})},
      // Fixed point with 3 decimals, written from kVector with -2.5 for the infinity; NAN reads
      // as 0.
      {"vector.asc", Reader<TVector>(Asc<TVector>),
       Want(1, 8, {0.0, 0.1, 0.0, -kMax, 0.0, 0.0, -2.5, 0.333}, "", "three decimals")},

      {"intvector.stream", Reader<TIntVector>(StreamBlock<TIntVector>), Want(1, 5, kIntVector)},
      {"intvector.txt", Reader<TIntVector>(TextBlock<TIntVector>), Want(1, 5, kIntVector)},
      {"intvector.asc", Reader<TIntVector>(Asc<TIntVector>),
       Want(1, 5, kIntVector, "", "Exported by ZEB TIntVector component: intvector.asc")},
  };
}

// The same value: NaN for NaN, and zeros of the same sign.
bool SameValue(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

void ExpectReadsBack(const TStoredFile& file) {
  const auto back = file.Read(test_support::FixtureFile(file.Name));
  ASSERT_TRUE(back.has_value());
  const TReadBack& want = file.Expected;
  ASSERT_EQ(back->Cols, want.Cols);
  ASSERT_EQ(back->Rows, want.Rows);
  ASSERT_EQ(back->Cells.size(), want.Cells.size());
  for (size_t i = 0; i < want.Cells.size(); ++i) {
    EXPECT_TRUE(SameValue(back->Cells[i], want.Cells[i]))
        << "cell " << i << ": " << back->Cells[i] << " instead of " << want.Cells[i];
  }
  EXPECT_EQ(back->Id, want.Id);
  EXPECT_EQ(back->Comment, want.Comment);
  EXPECT_EQ(back->Texts, want.Texts);
}

TEST(StoredFiles, EveryFormReadsBackTheValuesItWasWrittenFrom) {
  for (const TStoredFile& file : StoredFiles()) {
    SCOPED_TRACE(file.Name);
    ExpectReadsBack(file);
  }
}

}  // namespace
}  // namespace zeb
