// Scratch files and folders for tests. Each one lives in the system's temporary folder under a
// name made unique by the running test, the process id and mkstemp/mkdtemp, so tests running
// side by side (ctest -j) never share one; the destructor removes it, so a failing assertion,
// which leaves the test body early, still cleans up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zeb::test_support {

// A file created holding Bytes.
class TScratchFile {
 public:
  explicit TScratchFile(std::string_view Bytes = {});
  explicit TScratchFile(std::span<const uint8_t> Bytes);
  ~TScratchFile();
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  // The file's whole content, read back as bytes.
  std::string Read() const;

  const std::string Path;
};

// An empty folder; everything put into it goes with it.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  // The path of Name inside the folder (nothing is created).
  std::string PathOf(std::string_view Name) const;

  const std::string Path;
};

// The bytes of the file at Path ("" when it cannot be read), and Bytes written to it whole.
std::string ReadFileBytes(const std::string& Path);
void WriteFileBytes(const std::string& Path, std::string_view Bytes);

}  // namespace zeb::test_support
