// Reads arbitrary bytes as the text files of TVector and TIntVector: the plain text form, the
// auto-detected list of numbers and the one-column ASC table. The bytes go to a temporary file
// of this process; the first byte picks the reader. Whatever the text, the readers return a
// result or a code and never size the vector beyond what the file can hold.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/stream_input.h"
#include "numerics/vector.h"

using zeb::fuzz::Check;

namespace {

// The file of this process, removed when the process ends.
struct TTempFile {
  std::string Path = (std::filesystem::temp_directory_path() /
                      ("zeb_vector_text_fuzz_" + std::to_string(::getpid()) + ".txt"))
                         .string();
  ~TTempFile() { std::remove(Path.c_str()); }
};

const std::string& TempPath() {
  static const TTempFile file;
  return file.Path;
}

void WriteFile(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(TempPath().c_str(), "wb");
  Check(f != nullptr);
  if (size > 0) Check(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  WriteFile(data + 1, size - 1);
  const int64_t limit = 2 * static_cast<int64_t>(size) + 8;  // the starting size is 8
  zeb::TVector v(nullptr);
  zeb::TIntVector iv(nullptr);
  v.Resize(8);
  iv.Resize(8);
  const bool adjust = (mode & 8) != 0;
  std::string comment;
  switch (mode % 5) {
    case 0:
      v.LoadFromFile(TempPath(), adjust);
      break;
    case 1:
      v.LoadFromFile(TempPath(), adjust, true);
      break;
    case 2:
      iv.LoadFromFile(TempPath(), adjust);
      break;
    case 3: {
      const int code = v.ImportASC(TempPath(), comment);
      Check(code <= 0 && code >= -9 && code != -8);
      break;
    }
    default: {
      const int code = iv.ImportASC(TempPath(), comment);
      Check(code <= 0 && code >= -9 && code != -8);
      break;
    }
  }
  Check(v.NrOfElem() <= limit && iv.NrOfElem() <= limit);
  return 0;
}
