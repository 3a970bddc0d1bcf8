/*
 * Implements TTextFile on top of stdio. A named file is opened in one of three modes, and data
 * then moves through the object's own 64 KiB buffer: blocks are read on demand, and output is
 * written out when the buffer would overflow or on Close. Open and Close keep FFile, FMode and the
 * buffer indices in step. Each read method first checks that the file is open for reading, and
 * each write method that it is open for writing. Failures raise EInOutError naming the file and,
 * where errno is known, the system's error text. Pending output reaches the file only through
 * Close or the destructor, and the destructor discards any error.
 */
#include "platform/textfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/exceptions.h"

namespace zeb {

namespace {

// One size serves both directions; a single Write of this size or more bypasses the buffer.
constexpr size_t kBufferSize = 64 * 1024;

// CR and LF each count as a line end, which is how ReadLn and Eoln accept CR LF, LF and lone CR
// alike.
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

TTextFile::~TTextFile() {
  try {
    Close();
  } catch (const EInOutError&) {
    // A destructor cannot report; callers that need to know call Close themselves.
  }
}

void TTextFile::Assign(std::string fileName) {
  // RaiseError reports FFileName, so the name may not change under an open file.
  if (IsOpen()) RaiseError("cannot assign a new name while the file is open", 0);
  FFileName = std::move(fileName);
}

void TTextFile::RaiseError(const std::string& problem, int errorCode) const {
  std::string message = "File \"" + FFileName + "\": " + problem;
  // Zero marks a problem with no errno behind it, so no system text is appended.
  if (errorCode != 0) message += " (" + std::string(std::strerror(errorCode)) + ")";
  throw EInOutError(message);
}

void TTextFile::Open(const char* fopenMode, Mode mode, const char* purpose) {
  // Reopening first flushes and closes any open file, so a pending write error surfaces here
  // before the new file is opened.
  Close();
  if (FFileName.empty()) throw EInOutError("Cannot open a text file without a name");
  FFile = std::fopen(FFileName.c_str(), fopenMode);
  if (!FFile) RaiseError(std::string("cannot open for ") + purpose, errno);
  // The file is read and written in whole blocks of our own buffer; a second buffer in stdio
  // would only copy the bytes once more and delay write errors to fclose.
  std::setvbuf(FFile, nullptr, _IONBF, 0);
  struct stat info {};
  // The handle is closed and cleared before raising, so a rejected directory leaves the object
  // closed.
  if (fstat(fileno(FFile), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(FFile);
    FFile = nullptr;
    RaiseError(std::string("cannot open for ") + purpose + ": it is a directory", 0);
  }
  // Mode and buffer are set only after every check passed, so a failed Open leaves the object
  // closed.
  FMode = mode;
  FBuffer.resize(kBufferSize);
  FBufPos = 0;
  FBufLen = 0;
}

void TTextFile::Reset() {
  Open("rb", Mode::Reading, "reading");
}
void TTextFile::Rewrite() {
  Open("wb", Mode::Writing, "writing");
}
void TTextFile::Append() {
  Open("ab", Mode::Writing, "appending");
}

void TTextFile::Close() {
  if (!FFile) return;
  bool ok = true;
  int errorCode = 0;
  if (FMode == Mode::Writing) {
    // Only a written file has pending bytes; a failed fclose on a read handle is ignored.
    ok = WriteBytes(FBuffer.data(), FBufLen);
    if (!ok) errorCode = errno;
  }
  // Testing ok keeps the errno of a failed flush from being overwritten by a later fclose error.
  if (std::fclose(FFile) != 0 && ok && FMode == Mode::Writing) {
    ok = false;
    errorCode = errno;
  }
  // State is cleared before raising, so the object is closed even when Close throws, and a second
  // Close does nothing.
  FFile = nullptr;
  FMode = Mode::Closed;
  FBufPos = 0;
  FBufLen = 0;
  if (!ok) RaiseError("write error", errorCode);
}

void TTextFile::RequireMode(Mode mode, const char* operation) const {
  if (FMode == mode) return;
  // Closed gets its own message; otherwise the file is open in the other mode, e.g. Write after
  // Reset gives "Write: file not open for output".
  if (FMode == Mode::Closed) RaiseError(std::string(operation) + ": file not open", 0);
  RaiseError(std::string(operation) + ": file not open for " +
                 (mode == Mode::Reading ? "input" : "output"),
             0);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TTextFile::FillBuffer() {
  // Unconsumed bytes remain, so no read happens; only a drained buffer is refilled, from index 0.
  if (FBufPos < FBufLen) return true;
  FBufPos = 0;
  FBufLen = std::fread(FBuffer.data(), 1, FBuffer.size(), FFile);
  // A zero count without ferror is end of file and returns false rather than raising.
  if (FBufLen == 0 && std::ferror(FFile)) RaiseError("read error", errno);
  return FBufLen > 0;
}

int TTextFile::PeekByte() {
  // Casting through unsigned char makes byte 0xFF read as 255, never as the -1 end marker.
  return FillBuffer() ? static_cast<unsigned char>(FBuffer[FBufPos]) : -1;
}

bool TTextFile::Eof() {
  RequireMode(Mode::Reading, "Eof");
  return PeekByte() < 0;
}

bool TTextFile::Eoln() {
  RequireMode(Mode::Reading, "Eoln");
  const int next = PeekByte();
  // End of file counts as end of line too.
  return next < 0 || IsLineEnd(static_cast<char>(next));
}

std::string TTextFile::ReadLn() {
  RequireMode(Mode::Reading, "ReadLn");
  std::string line;
  // At end of file the loop never runs and an empty string is returned, unlike ReadChar, which
  // raises.
  while (FillBuffer()) {
    const char* begin = FBuffer.data() + FBufPos;
    const char* end = FBuffer.data() + FBufLen;
    const char* stop = std::find_if(begin, end, IsLineEnd);
    line.append(begin, stop);
    FBufPos += static_cast<size_t>(stop - begin);
    // No line end in this block: the text is kept and the loop refills, so lines longer than the
    // buffer are joined across blocks.
    if (stop == end) continue;
    // Only CR followed by LF is merged into one line end. Thus "a\n\rb" yields the lines "a", ""
    // and "b".
    ++FBufPos;
    if (*stop == '\r' && PeekByte() == '\n') ++FBufPos;  // the LF may start the next block
    break;
  }
  return line;
}

char TTextFile::ReadChar() {
  RequireMode(Mode::Reading, "ReadChar");
  const int next = PeekByte();
  if (next < 0) RaiseError("read beyond end of file", 0);
  ++FBufPos;
  return static_cast<char>(next);
}

bool TTextFile::ReadThrough(char Delim, std::string& Out, size_t MaxCount) {
  RequireMode(Mode::Reading, "ReadThrough");
  while (MaxCount > 0 && FillBuffer()) {
    const char* begin = FBuffer.data() + FBufPos;
    // Capping the scan at MaxCount bounds what is appended; MaxCount 3 on "abcdef" with Delim 'x'
    // appends "abc" and returns false.
    const size_t available = std::min(FBufLen - FBufPos, MaxCount);
    const auto* found = static_cast<const char*>(std::memchr(begin, Delim, available));
    // The delimiter itself is taken and counted against MaxCount.
    const size_t taken = found ? static_cast<size_t>(found - begin) + 1 : available;
    Out.append(begin, taken);
    FBufPos += taken;
    MaxCount -= taken;
    if (found) return true;
  }
  // False means MaxCount ran out or the file ended; Out keeps what was appended.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool TTextFile::WriteBytes(const char* data, size_t count) {
  // A zero count succeeds without calling fwrite.
  return count == 0 || std::fwrite(data, 1, count, FFile) == count;
}

void TTextFile::FlushBuffer() {
  // The count is cleared before writing, so Close does not try the same bytes again after a failed
  // flush.
  const size_t pending = FBufLen;
  FBufLen = 0;
  if (!WriteBytes(FBuffer.data(), pending)) RaiseError("write error", errno);
}

void TTextFile::Write(std::string_view text) {
  RequireMode(Mode::Writing, "Write");
  if (text.empty()) return;  // an empty view may carry a null pointer, which memcpy must not see
  // With 60000 bytes pending, a 10000-byte text flushes first and then fits into the empty buffer.
  if (FBufLen + text.size() > FBuffer.size()) FlushBuffer();
  // Large text is written directly after the flush above, so output order is preserved.
  if (text.size() >= FBuffer.size()) {
    if (!WriteBytes(text.data(), text.size())) RaiseError("write error", errno);
    return;
  }
  std::memcpy(FBuffer.data() + FBufLen, text.data(), text.size());
  FBufLen += text.size();
}

void TTextFile::WriteLn(std::string_view text) {
  Write(text);
  // Lines always end in CR LF; the binary-mode open keeps stdio from translating them.
  Write("\r\n");
}

}  // namespace zeb
