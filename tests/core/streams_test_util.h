// Small helpers shared by the stream and ASC tests: memory streams from text, and temporary
// files that remove themselves.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace zeb::testing_util {

inline void Fill(TMemoryStream& Stream, std::string_view Bytes) {
  Stream.Clear();
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Stream.SetPosition(0);
}

inline std::string Content(TMemoryStream& Stream) {
  return std::string(reinterpret_cast<const char*>(Stream.Memory()),
                     static_cast<size_t>(Stream.Size()));
}

// A file in the temporary directory holding Bytes, removed by the destructor.
class TempFile {
 public:
  explicit TempFile(std::string_view Bytes = {}) {
    static std::atomic<int> counter{0};
    Path = (std::filesystem::temp_directory_path() /
            ("zeb_streams_" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
               .string();
    std::ofstream(Path, std::ios::binary)
        .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  }
  ~TempFile() { std::filesystem::remove(Path); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  std::string Read() const {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string Path;
};

}  // namespace zeb::testing_util
