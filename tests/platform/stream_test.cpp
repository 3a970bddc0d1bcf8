/*
 * Tests the in-memory stream, a buffered file stream checked against a byte-vector model, and a
 * line-oriented text file that writes CR LF. File tests use a fixture that gives each test a
 * scratch directory and helpers that read and write whole files as bytes, so the checks compare
 * against what is actually on disk. Random data and operation sequences come from seeded
 * std::mt19937 generators, so every run sees the same bytes and steps. MessageOf exposes an
 * exception's text so tests can check that file errors name the path.
 */
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/textfile.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using Bytes = std::vector<uint8_t>;

// A fresh directory per test, removed afterwards.
class PlatformFiles : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return FDir.PathOf(name); }
  std::string ReadAll(const std::string& path) const { return test_support::ReadFileBytes(path); }
  void WriteAll(const std::string& path, const std::string& bytes) const {
    test_support::WriteFileBytes(path, bytes);
  }

  // Const and constructed per test, so each test's files stay in their own directory for the whole
  // test.
  const test_support::TScratchDir FDir;
};

// For a given seed the same count always yields the same bytes, so a failing run can be replayed;
// each generator output is cut to its low 8 bits.
Bytes RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// Returns the message of an Exception thrown by action, or an empty string if nothing is thrown;
// exceptions of other types pass through to the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

TEST(PlatformMemoryStream, ReadWriteSeekAndSize) {
  TMemoryStream s;
  s.WriteBuffer("abcdef", 6);
  EXPECT_EQ(s.Size(), 6);
  EXPECT_EQ(s.Position(), 6);
  // Seeking -2 from the end of 6 bytes lands at 4, and Seek returns that new position.
  EXPECT_EQ(s.Seek(-2, soEnd), 4);
  char buffer[8] = {};
  EXPECT_EQ(s.Read(buffer, 8), 2);  // a short read at the end
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(s.Read(buffer, 8), 0);

  s.SetPosition(9);  // beyond the end: writing fills the gap with zeros
  s.WriteBuffer("x", 1);
  // Bytes 6 to 8 are the zero-filled gap and x sits at 9, so the size grows to 10.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 10),
            std::string("abcdef\0\0\0x", 10));

  // Position 10 minus 3 gives 7, which is still inside the stream before it is shrunk.
  s.Seek(-3, soCurrent);
  EXPECT_EQ(s.Position(), 7);
  s.SetSize(5);
  EXPECT_EQ(s.Position(), 5);  // moved to the new end
  // 5 minus 6 would be -1, so the seek throws, and the next check shows the position is left
  // untouched.
  EXPECT_THROW(s.Seek(-6, soCurrent), EStreamError);
  EXPECT_EQ(s.Position(), 5);

  s.SetPosition(3);
  // Only 2 bytes remain after position 3 of 5, so ReadBuffer throws where Read would return a
  // short count.
  EXPECT_THROW(s.ReadBuffer(buffer, 3), EReadError);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

TEST(PlatformMemoryStream, CopyFromWholeOrPart) {
  TMemoryStream source;
  source.WriteBuffer("0123456789", 10);
  TMemoryStream dest;
  EXPECT_EQ(dest.CopyFrom(source, 0), 10);  // 0 = the whole stream from its beginning
  source.SetPosition(4);
  EXPECT_EQ(dest.CopyFrom(source, 3), 3);  // from the current position
  // The whole copy gives 10 bytes, and the 3 bytes 456 from position 4 follow them, making 13.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dest.Memory()), 13), "0123456789456");
  EXPECT_THROW(dest.CopyFrom(source, 4), EReadError);  // only 3 bytes left
  // A negative count is rejected with EStreamError.
  EXPECT_THROW(dest.CopyFrom(source, -1), EStreamError);

  const Bytes big = RandomBytes(200000, 7);  // several copy chunks
  TMemoryStream bigSource;
  bigSource.WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
  TMemoryStream bigDest;
  bigDest.CopyFrom(bigSource, 0);
  EXPECT_EQ(Bytes(bigDest.Memory(), bigDest.Memory() + bigDest.Size()), big);
}

TEST_F(PlatformFiles, MemoryStreamFileRoundTrip) {
  const Bytes data = RandomBytes(100000, 3);
  TMemoryStream out;
  out.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  out.SetPosition(17);  // saving ignores the position
  out.SaveToFile(PathOf("m.bin"));
  TMemoryStream in;
  in.WriteBuffer("old", 3);
  // Loading replaces the three old bytes entirely and rewinds to position 0.
  in.LoadFromFile(PathOf("m.bin"));
  EXPECT_EQ(in.Position(), 0);
  EXPECT_EQ(Bytes(in.Memory(), in.Memory() + in.Size()), data);
}

// ---------------------------------------------------------------------------------------------
// TFileStream

// Random small reads, writes, seeks and resizes against a byte vector that models the file;
// reads must agree with the model at every step and the file with it at the end. The file
// spans several buffer blocks and writes land inside, across and beyond the buffered block.
TEST_F(PlatformFiles, FileStreamAgreesWithAModelUnderMixedOperations) {
  const std::string path = PathOf("mixed.bin");
  Bytes model = RandomBytes(200000, 11);
  {
    // The inner scope ends the creating stream before the file is reopened for reading and
    // writing.
    TFileStream create(path, fmCreate);
    create.WriteBuffer(model.data(), static_cast<int64_t>(model.size()));
  }
  TFileStream file(path, fmOpenReadWrite);
  std::mt19937 generator(12345);
  auto uniform = [&](int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(generator);
  };
  // The position the model expects, checked against the stream after every step.
  int64_t position = 0;
  for (int step = 0; step < 20000; ++step) {
    const int64_t size = static_cast<int64_t>(model.size());
    const int64_t action = uniform(0, 99);
    // About 70 steps in 100 read 1 to 8 bytes; the expected count is clamped, so 3 bytes left with
    // count 8 gives 3, and a position past the end gives 0.
    if (action < 70) {  // small read
      const int64_t count = uniform(1, 8);
      uint8_t buffer[8];
      const int64_t expected = std::clamp<int64_t>(size - position, 0, count);
      ASSERT_EQ(file.Read(buffer, count), expected) << "step " << step;
      ASSERT_TRUE(std::equal(buffer, buffer + expected, model.begin() + position));
      position += expected;
    } else if (action < 85) {  // small write, now and then a large one
      // Action 84 comes up about once in 100 steps and writes 70000 to 140000 bytes, which crosses
      // buffer blocks.
      const int64_t count = action == 84 ? uniform(70000, 140000) : uniform(1, 8);
      const Bytes data = RandomBytes(static_cast<size_t>(count), static_cast<uint32_t>(step));
      file.WriteBuffer(data.data(), count);
      // The model zero-fills any gap between the old end and the write, so the final comparison
      // also checks that the file does the same.
      if (position + count > size) model.resize(static_cast<size_t>(position + count), 0);
      std::copy(data.begin(), data.end(), model.begin() + position);
      position += count;
    } else if (action < 98) {  // seek from any origin, now and then beyond the end
      const TSeekOrigin origin = static_cast<TSeekOrigin>(uniform(0, 2));
      // Targets reach up to 10 bytes past the end, and the offset is converted for the origin:
      // with size 100, position 40 and target 110, soCurrent gives 70 and soEnd gives 10.
      const int64_t target = uniform(0, size + 10);
      const int64_t offset = origin == soBeginning ? target
                             : origin == soCurrent ? target - position
                                                   : target - size;
      ASSERT_EQ(file.Seek(offset, origin), target);
      position = target;
    } else {  // truncate or extend
      // The new size lies between half the current size and 1000 bytes beyond it; a position past
      // the new end is pulled back to that end.
      const int64_t newSize = uniform(size / 2, size + 1000);
      file.SetSize(newSize);
      model.resize(static_cast<size_t>(newSize), 0);
      position = std::min(position, newSize);
      ASSERT_EQ(file.Position(), position);
    }
    ASSERT_EQ(file.Position(), position);
  }
  // After all steps, the reported size and the bytes read back from disk must both match the
  // model.
  EXPECT_EQ(file.Size(), static_cast<int64_t>(model.size()));
  const std::string onDisk = ReadAll(path);
  EXPECT_TRUE(std::equal(onDisk.begin(), onDisk.end(), model.begin(), model.end(),
                         [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
}

TEST_F(PlatformFiles, FileStreamLargeReadsAndCopy) {
  const Bytes data = RandomBytes(300000, 5);
  const std::string path = PathOf("large.bin");
  WriteAll(path, std::string(data.begin(), data.end()));
  TFileStream file(path, fmOpenRead | fmShareDenyWrite);
  Bytes head(10);
  file.ReadBuffer(head.data(), 10);  // fills the buffer
  Bytes rest(data.size() - 10);
  file.ReadBuffer(rest.data(),
                  static_cast<int64_t>(rest.size()));  // partly buffered, partly direct
  head.insert(head.end(), rest.begin(), rest.end());
  EXPECT_EQ(head, data);
  uint8_t extra;
  // The stream sits exactly at its end, so even a 1-byte ReadBuffer throws.
  EXPECT_THROW(file.ReadBuffer(&extra, 1), EReadError);

  TMemoryStream copy;
  // A count of 0 copies from the start of the stream, so it does not matter that the file's
  // position is at its end.
  copy.CopyFrom(file, 0);
  EXPECT_EQ(Bytes(copy.Memory(), copy.Memory() + copy.Size()), data);
}

TEST_F(PlatformFiles, FileStreamErrorsNameTheFile) {
  const std::string missing = PathOf("missing.bin");
  EXPECT_THROW(TFileStream(missing, fmOpenRead), EFOpenError);
  // The message must contain the full path of the missing file.
  EXPECT_NE(MessageOf([&] { TFileStream(missing, fmOpenRead); }).find(missing), std::string::npos);
  const std::string badDir = PathOf("no/such/dir.bin");
  EXPECT_THROW(TFileStream(badDir, fmCreate), EFCreateError);
  EXPECT_NE(MessageOf([&] { TFileStream(badDir, fmCreate); }).find(badDir), std::string::npos);
  EXPECT_THROW(TFileStream(FDir.Path, fmOpenRead), EFOpenError);  // a directory

  WriteAll(PathOf("ro.bin"), "abc");
  TFileStream readOnly(PathOf("ro.bin"), fmOpenRead);
  // Writing to or resizing a stream opened only for reading throws EWriteError, and reading from
  // one opened only for writing throws EReadError.
  EXPECT_THROW(readOnly.WriteBuffer("x", 1), EWriteError);
  EXPECT_THROW(readOnly.SetSize(1), EWriteError);
  TFileStream writeOnly(PathOf("ro.bin"), fmOpenWrite);
  char c;
  EXPECT_THROW(writeOnly.Read(&c, 1), EReadError);
}

// ---------------------------------------------------------------------------------------------
// TTextFile

TEST_F(PlatformFiles, TextFileWritesCrLfLinesAndAppends) {
  const std::string path = PathOf("out.txt");
  // Write adds no line end and WriteLn does, so a and b end up on one line.
  TTextFile file(path);
  file.Rewrite();
  file.Write("a");
  file.WriteLn("b");
  file.WriteLn();
  file.WriteLn(std::string(100000, 'x'));  // larger than the buffer
  file.Close();
  // Append reopens the file after Close and adds to its end instead of replacing its contents.
  file.Append();
  file.WriteLn("end");
  file.Close();
  // Every WriteLn, the empty one included, ends its line with CR LF.
  EXPECT_EQ(ReadAll(path), "ab\r\n\r\n" + std::string(100000, 'x') + "\r\nend\r\n");
}

TEST_F(PlatformFiles, TextFileReadsEveryLineEnd) {
  const std::string path = PathOf("in.txt");
  // A CR LF pair split across two buffer blocks must still count as one line end.
  const std::string head = "a\r\nb\nc\rd\n\re\r\r\n";
  const std::string longLine(64 * 1024 - 1 - head.size(), 'y');  // its CR ends the first block
  WriteAll(path, head + longLine + "\r\nlast");
  TTextFile file(path);
  file.Reset();
  std::vector<std::string> lines;
  while (!file.Eof()) {
    const std::string line = file.ReadLn();
    // The long line is replaced by a marker to keep failure output short.
    lines.push_back(line == longLine ? "<long line>" : line);
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{"a", "b", "c", "d", "", "e", "", "<long line>", "last"}));
  EXPECT_EQ(file.ReadLn(), "");  // at the end: empty, no error
  // Unlike ReadLn, ReadChar at the end throws.
  EXPECT_THROW(file.ReadChar(), EInOutError);

  file.Reset();  // starts again
  EXPECT_FALSE(file.Eoln());
  EXPECT_EQ(file.ReadChar(), 'a');
  // Eoln turns true when the next character starts a line end, and ReadChar then returns the CR
  // and LF themselves.
  EXPECT_TRUE(file.Eoln());
  EXPECT_EQ(file.ReadChar(), '\r');
  EXPECT_EQ(file.ReadChar(), '\n');
  EXPECT_EQ(file.ReadLn(), "b");
}

TEST_F(PlatformFiles, TextFileReadsThroughADelimiter) {
  const std::string path = PathOf("tags.txt");
  const std::string xs(64 * 1024, 'x');  // the second '>' lies in the second block
  WriteAll(path, "<a>" + xs + "\r\n>b>cd");
  TTextFile file(path);
  file.Reset();
  std::string out = "kept";
  // ReadThrough appends to out instead of replacing it, and the delimiter is part of what it
  // appends.
  EXPECT_TRUE(file.ReadThrough('>', out, 100));
  EXPECT_EQ(out, "kept<a>");
  out.clear();
  EXPECT_FALSE(file.ReadThrough('>', out, 10));  // at most 10 characters
  EXPECT_EQ(out, xs.substr(0, 10));
  out.clear();
  EXPECT_TRUE(file.ReadThrough('>', out, SIZE_MAX));  // line ends are ordinary characters
  // The read resumes at the eleventh x, crosses the block boundary and stops just after the first
  // >.
  EXPECT_EQ(out, xs.substr(10) + "\r\n>");
  EXPECT_EQ(file.ReadChar(), 'b');
  out.clear();
  // A limit of 1 is enough when the next character is the delimiter.
  EXPECT_TRUE(file.ReadThrough('>', out, 1));
  EXPECT_EQ(out, ">");
  out.clear();
  EXPECT_FALSE(file.ReadThrough('>', out, 100));  // the end of the file
  EXPECT_EQ(out, "cd");
  EXPECT_TRUE(file.Eof());
}

TEST_F(PlatformFiles, TextFileErrors) {
  const std::string missing = PathOf("none.txt");
  TTextFile file(missing);
  // Opening a missing file for input throws EInOutError with the path in its message, and leaves
  // the file closed, so reads throw too.
  EXPECT_THROW(file.Reset(), EInOutError);
  EXPECT_NE(MessageOf([&] { file.Reset(); }).find(missing), std::string::npos);
  EXPECT_THROW(file.ReadLn(), EInOutError);  // not open
  EXPECT_FALSE(file.IsOpen());

  file.Rewrite();
  EXPECT_THROW(file.ReadLn(), EInOutError);  // open for output
  // Assign is refused while the file is open.
  EXPECT_THROW(file.Assign(PathOf("other.txt")), EInOutError);
  file.Close();
  file.Close();  // closing twice does nothing
  file.Reset();
  EXPECT_THROW(file.Write("x"), EInOutError);  // open for input
  // Rewrite and Close left the file empty, so after Reset it is at Eof at once.
  EXPECT_TRUE(file.Eof());

  TTextFile directory(FDir.Path);
  // Opening a directory for input, or creating a file in a missing directory, also throws
  // EInOutError.
  EXPECT_THROW(directory.Reset(), EInOutError);
  EXPECT_THROW(TTextFile(PathOf("no/dir.txt")).Rewrite(), EInOutError);
}

}  // namespace
}  // namespace zeb
