// Reads the header of an ASC table from arbitrary bytes and, when it is accepted, the body as an
// importer would: the announced table must fit the data, and the body reader must consume
// whatever follows without failing in any other way than by its result codes.
#include <cstdint>
#include <string>

#include "core/filesys.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::Check;
using zeb::fuzz::Load;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::TMemoryStream stream;
  Load(stream, data, size);
  std::string comment;
  int columns = 0, rows = 0;
  bool attributes = false, columnNames = false, rowNames = false, nominal = false;
  const int code = zeb::ReadHeaderOfASC(stream, comment, columns, rows, attributes, columnNames,
                                        rowNames, nominal);
  Check(code <= 0 && code >= -9 && code != -5 && code != -6 && code != -7 && code != -8);
  if (code != zeb::ascOK) return 0;
  Check(columns > 0 && rows > 0);
  Check(int64_t{columns} * rows <= (static_cast<int64_t>(size) + 1) / 2);
  Check(comment.find('\n') == std::string::npos);

  zeb::TASCBodyReader body(stream);
  std::string name;
  if (columnNames)
    for (int c = 0; c < columns && body.ReadName(name); ++c) {
    }
  double value = 0;
  for (int r = 0; r < rows && !body.AtEnd(); ++r) {
    if (attributes && body.ReadAttribute(value) != zeb::ascOK) break;
    if (rowNames && !body.ReadName(name)) break;
    for (int c = 0; c < columns; ++c)
      if (body.ReadValue(value) != zeb::ascOK) return 0;
  }
  return 0;
}
