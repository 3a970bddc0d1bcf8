// Reads arbitrary bytes as the file and stream forms of the integer matrix: the binary matrix
// file, an ASC table (with its text columns), the sparse entry file, XML fragments (stream and
// file), the plain text block file and table, and the binary block stream. A loader may only
// make the cells or entries its input holds, and a refused input leaves the matrix as it was.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/filesys.h"
#include "fuzz/matrix_input.h"
#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"
#include "numerics/matrix.h"

using zeb::fuzz::Check;

namespace {

int64_t CellsOf(const zeb::TIntMatrix& m) {
  return int64_t{m.NrOfColumns()} * m.NrOfRows();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("intmatrix_io_fuzz");
  const auto bytes = static_cast<int64_t>(size);
  const std::string& path = scratch.Hold(data, size);

  zeb::TIntMatrix binary(nullptr);
  int cols = 0, rows = 0, format = 0;
  std::string id;
  const bool is2D = binary.ReadBinaryHeader(path, cols, rows, id, format);
  const int code = binary.LoadBinary(path);
  Check(code == 0 || code == -2 || code == -3);
  Check((code != -2) == is2D);
  if (code == 0) {
    Check(binary.NrOfColumns() == cols && binary.NrOfRows() == rows && binary.DataID() == id);
    Check(CellsOf(binary) * 4 <= bytes - zeb::MatrixFileHeaderSize);
  } else {
    Check(CellsOf(binary) == 1);
  }

  zeb::TIntMatrix asc(nullptr);
  std::string comment;
  zeb::TStr2DArray texts = {{"kept"}};
  const int ascCode = asc.ImportASC(path, comment, texts);
  Check(ascCode <= 0 && ascCode >= -9 && ascCode != -8);
  if (ascCode == zeb::ascOK) {
    Check(CellsOf(asc) <= (bytes + 1) / 2);
    for (const zeb::TStrArray& column : texts)
      Check(static_cast<int>(column.size()) == asc.NrOfRows());
  } else {
    Check(CellsOf(asc) == 1 && texts == zeb::TStr2DArray{{"kept"}});
  }

  // XML: a fragment that was read whole holds no more cells than its text can name.
  const std::string dataID = size > 0 && data[0] % 2 != 0 ? "m1" : "";
  zeb::TMemoryStream stream;
  zeb::fuzz::Load(stream, data, size);
  zeb::TIntMatrix xmlStream(nullptr);
  if (xmlStream.ReadFromXMLStream(stream, dataID))
    Check(CellsOf(xmlStream) <= bytes / zeb::TMatrix::XmlMinCellBytes);
  zeb::TIntMatrix xmlFile(nullptr);
  if (xmlFile.LoadFromXMLFile(path, dataID))
    Check(CellsOf(xmlFile) <= bytes / zeb::TMatrix::XmlMinCellBytes);

  // The block forms resize only within the budget of their input.
  for (const bool adjust : {false, true}) {
    zeb::TIntMatrix block(nullptr);
    block.Resize(3, 3);
    if (!block.LoadFromFile(path, adjust)) Check(CellsOf(block) == 9);
    Check(CellsOf(block) <= std::max<int64_t>(9, zeb::fuzz::AdjustBudget(bytes)));
    zeb::TIntMatrix table(nullptr);
    table.Resize(3, 3);
    if (table.LoadFromFile(path, adjust, true))
      Check(CellsOf(table) <= std::max<int64_t>(9, zeb::fuzz::AdjustBudget(bytes)));
    zeb::TIntMatrix fromStream(nullptr);
    fromStream.Resize(3, 3);
    stream.SetPosition(0);
    if (!fromStream.LoadFromStream(&stream, adjust)) {
      Check(CellsOf(fromStream) == 9 && stream.Position() == 0);
    } else {
      Check(CellsOf(fromStream) <= std::max<int64_t>(9, zeb::fuzz::AdjustBudget(bytes)));
    }
  }

  auto sparse = zeb::TIntMatrix::CreateSparse(nullptr, 1);
  if (sparse->LoadSparseMat(path)) {
    Check(int64_t{sparse->SparseNumElem()} * 12 <= bytes);
    for (int i = 2; i <= sparse->SparseNumElem(); ++i)
      Check(zeb::EntryBefore(sparse->SparseEntry(i - 1), sparse->SparseEntry(i).colidx,
                             sparse->SparseEntry(i).rowidx));
    Check(sparse->SparseNumElem() == 0 ||
          sparse->GetVal(sparse->SparseEntry(1).colidx, sparse->SparseEntry(1).rowidx) ==
              sparse->SparseEntry(1).value);
  } else {
    Check(sparse->SparseNumElem() == 0 && sparse->NrOfColumns() == 0);
  }
  return 0;
}
