// Text files as the host runtime offers them: assigned to a name, opened for reading (Reset),
// writing (Rewrite) or appending (Append), read line by line or character by character, written
// with lines that end in CR LF. Reading accepts CR LF, LF and CR line ends alike.
// Every failure (cannot open, read or write error, use of a closed file) raises EInOutError.
// I/O is buffered; the file is closed by Close or by the destructor.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

class TTextFile {
 public:
  TTextFile() = default;
  explicit TTextFile(std::string fileName) : FFileName(std::move(fileName)) {}
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  void Assign(std::string fileName);
  const std::string& FileName() const { return FFileName; }

  void Reset();    // open the existing file for reading
  void Rewrite();  // create or truncate the file for writing
  void Append();   // open the file for writing at its end (created if missing)
  void Close();    // flushes a written file; closing a closed file does nothing
  bool IsOpen() const { return FFile != nullptr; }

  // Reading. Eof is true when no character is left; Eoln when the next character ends a line
  // (or at the end of the file).
  bool Eof();
  bool Eoln();
  // The rest of the current line without its line end; moves to the start of the next line.
  std::string ReadLn();
  // The next character; a line end is returned as its characters (CR, LF). At the end of the
  // file it raises EInOutError.
  char ReadChar();
  // Appends the characters up to and including the next Delim to Out, but at most MaxCount of
  // them; true when Delim was appended. Line ends are characters like any other here.
  bool ReadThrough(char Delim, std::string& Out, size_t MaxCount);

  // Writing.
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});

 private:
  enum class Mode { Closed, Reading, Writing };
  void Open(const char* fopenMode, Mode mode, const char* purpose);
  bool FillBuffer();
  int PeekByte();
  void RequireMode(Mode mode, const char* operation) const;
  void FlushBuffer();
  bool WriteBytes(const char* data, size_t count);
  [[noreturn]] void RaiseError(const std::string& problem, int errorCode) const;

  std::string FFileName;
  std::FILE* FFile = nullptr;
  Mode FMode = Mode::Closed;
  std::vector<char> FBuffer;  // reading: bytes FBufPos .. FBufLen-1 not yet consumed;
  size_t FBufPos = 0;         // writing: bytes 0 .. FBufLen-1 not yet written to the file
  size_t FBufLen = 0;
};

}  // namespace zeb
