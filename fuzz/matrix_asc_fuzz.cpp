// Reads arbitrary bytes as the text tables of a matrix: an ASC file with its optional text
// columns, the plain text block file and a plain table of numbers. The tables made must fit
// the input (ASC) or the size budget of the loaders that resize to what they read.
#include <cstdint>
#include <string>

#include "core/filesys.h"
#include "fuzz/matrix_input.h"
#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::AdjustBudget;
using zeb::fuzz::CellsOf;
using zeb::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("matrix_asc_fuzz");
  const auto bytes = static_cast<int64_t>(size);
  const std::string& path = scratch.Hold(data, size);

  zeb::TMatrix asc(nullptr);
  std::string comment;
  zeb::TStr2DArray texts;
  const int code = asc.ImportASC(path, comment, texts);
  Check(code <= 0 && code >= -9 && code != -8);
  if (code == zeb::ascOK) {
    Check(CellsOf(asc) <= (bytes + 1) / 2);
    for (const zeb::TStrArray& column : texts)
      Check(static_cast<int64_t>(column.size()) == asc.NrOfRows());
    Check(static_cast<int64_t>(texts.size()) * asc.NrOfRows() <= (bytes + 1) / 3);
  }

  for (const bool autoDetect : {false, true}) {
    zeb::TMatrix adjusted(nullptr);
    if (adjusted.LoadFromFile(path, true, autoDetect))
      Check(CellsOf(adjusted) <= AdjustBudget(bytes));
    zeb::TMatrix fixed(nullptr);
    fixed.Resize(3, 2);
    fixed.LoadFromFile(path, false, autoDetect);
    Check(fixed.NrOfColumns() == 3 && fixed.NrOfRows() == 2);
  }
  return 0;
}
