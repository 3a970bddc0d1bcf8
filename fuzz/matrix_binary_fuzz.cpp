// Reads arbitrary bytes as a binary matrix file (header and cells) and as a binary block
// stream. Whatever a header or the indices of a block claim, a loader may only make the cells
// its input holds (or, when it adjusts the size to the indices read, stay within its budget).
#include <cstdint>
#include <string>

#include "fuzz/matrix_input.h"
#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::AdjustBudget;
using zeb::fuzz::CellsOf;
using zeb::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("matrix_binary_fuzz");
  const auto bytes = static_cast<int64_t>(size);
  const std::string& path = scratch.Hold(data, size);

  zeb::TMatrix file(nullptr);
  int cols = 0, rows = 0, format = 0;
  std::string id;
  const bool is2D = file.ReadBinaryHeader(path, cols, rows, id, format);
  const int code = file.LoadBinary(path);
  Check(code == 0 || code == -2 || code == -3);
  Check((code != -2) == is2D);
  if (code == 0) {
    Check(file.NrOfColumns() == cols && file.NrOfRows() == rows && file.DataID() == id);
    Check(CellsOf(file) * 8 <= bytes - zeb::MatrixFileHeaderSize);
  }

  // The first byte chooses whether the block stream may resize the matrix.
  const bool adjust = size > 0 && data[0] % 2 != 0;
  zeb::TMemoryStream stream;
  zeb::fuzz::Load(stream, data, size);
  zeb::TMatrix block(nullptr);
  if (block.LoadFromStream(&stream, adjust)) {
    Check(CellsOf(block) <= AdjustBudget(bytes));
  } else {
    Check(stream.Position() == 0 && CellsOf(block) == 1);
  }
  return 0;
}
