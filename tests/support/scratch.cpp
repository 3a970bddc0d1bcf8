/*
 * Makes uniquely named temporary files and folders for tests and deletes them when the owning
 * object is destroyed. Pattern builds a mkstemp/mkdtemp template from the current gtest name and
 * the process id. CreateFile and CreateDir fill in the six X's and throw std::system_error on
 * failure, so a scratch object either exists on disk or its constructor does not return.
 * TScratchFile writes its first bytes through WriteFileBytes and reads them back through
 * ReadFileBytes. Both destructors pass an error_code, so a failed removal is ignored instead of
 * being thrown from a destructor.
 */
#include "tests/support/scratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zeb::test_support {
namespace {

// "<temp>/zeb_<suite>.<test>_<pid>_XXXXXX", the test's name kept to characters that are safe in
// a file name (parameterised tests carry '/' in theirs).
std::string Pattern() {
  std::string stem = "zeb";
  // current_test_info is null when no test is running, which leaves the stem as just "zeb".
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    stem += std::string("_") + info->test_suite_name() + "." + info->name();
  }
  // Example: suite "Io/Param" and test "Reads/2" give "zeb_Io/Param.Reads/2", which this loop
  // turns into "zeb_Io_Param.Reads_2".
  for (char& c : stem) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == '-';
    if (!safe) c = '_';
  }
  // The pid is appended after the loop and needs no cleaning. The XXXXXX must stay at the very
  // end, because mkstemp and mkdtemp replace those trailing characters.
  stem += "_" + std::to_string(::getpid()) + "_XXXXXX";
  return (std::filesystem::temp_directory_path() / stem).string();
}

std::string CreateFile() {
  std::string path = Pattern();
  // mkstemp rewrites the X's in place through path.data(), so path then names the created file.
  // The descriptor is closed at once because the file is later opened again by its path.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp " + path);
  ::close(fd);
  return path;
}

std::string CreateDir() {
  std::string path = Pattern();
  if (::mkdtemp(path.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + path);
  }
  return path;
}

}  // namespace

TScratchFile::TScratchFile(std::string_view Bytes) : Path(CreateFile()) {
  WriteFileBytes(Path, Bytes);
}

TScratchFile::TScratchFile(std::span<const uint8_t> Bytes)
    : TScratchFile(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size())) {}

TScratchFile::~TScratchFile() {
  std::error_code ignored;
  // The error_code overload never throws, so a file the test has already deleted is not an error.
  std::filesystem::remove(Path, ignored);
}

std::string TScratchFile::Read() const {
  return ReadFileBytes(Path);
}

TScratchDir::TScratchDir() : Path(CreateDir()) {}

TScratchDir::~TScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(Path, ignored);
}

std::string TScratchDir::PathOf(std::string_view Name) const {
  return (std::filesystem::path(Path) / Name).string();
}

std::string ReadFileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& Path, std::string_view Bytes) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc)
      .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

}  // namespace zeb::test_support
