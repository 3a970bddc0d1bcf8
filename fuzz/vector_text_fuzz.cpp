// Reads arbitrary bytes as the text files of TVector and TIntVector: the plain text form, the
// auto-detected list of numbers and the one-column ASC table. The bytes go to a temporary file
// of this process; the first byte picks the reader. Whatever the text, the readers return a
// result or a code and never size the vector beyond what the file can hold.
#include <cstdint>
#include <string>

#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"
#include "numerics/vector.h"

using zeb::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  static const zeb::fuzz::TScratchFile scratch("vector_text_fuzz");
  const std::string& path = scratch.Hold(data + 1, size - 1);
  const int64_t limit = 2 * static_cast<int64_t>(size) + 8;  // the starting size is 8
  zeb::TVector v(nullptr);
  zeb::TIntVector iv(nullptr);
  v.Resize(8);
  iv.Resize(8);
  const bool adjust = (mode & 8) != 0;
  std::string comment;
  switch (mode % 5) {
    case 0:
      v.LoadFromFile(path, adjust);
      break;
    case 1:
      v.LoadFromFile(path, adjust, true);
      break;
    case 2:
      iv.LoadFromFile(path, adjust);
      break;
    case 3: {
      const int code = v.ImportASC(path, comment);
      Check(code <= 0 && code >= -9 && code != -8);
      break;
    }
    default: {
      const int code = iv.ImportASC(path, comment);
      Check(code <= 0 && code >= -9 && code != -8);
      break;
    }
  }
  Check(v.NrOfElem() <= limit && iv.NrOfElem() <= limit);
  return 0;
}
