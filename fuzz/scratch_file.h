// A scratch file per fuzz target and process, for readers that take a file name: each input is
// written to it whole before the reader runs. Removed at exit.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zeb::fuzz {

class TScratchFile {
 public:
  explicit TScratchFile(std::string_view Stem)
      : FPath((std::filesystem::temp_directory_path() /
               (std::string(Stem) + "_" + std::to_string(::getpid())))
                  .string()) {}
  ~TScratchFile() { std::filesystem::remove(FPath); }
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  // Replaces the content with the input and returns the path; a failed write stops the run, as
  // the reader would otherwise see some other input than the one reported.
  const std::string& Hold(const uint8_t* data, size_t size) const {
    std::ofstream out(FPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) __builtin_trap();
    return FPath;
  }

 private:
  std::string FPath;
};

}  // namespace zeb::fuzz
