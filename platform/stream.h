// Byte streams: the abstract TStream with its positioning and whole-buffer helpers, a stream in
// memory (TMemoryStream) and a stream on a file (TFileStream).
//
// Positions and sizes are 64-bit byte counts. A stream may be positioned beyond its end: reading
// there returns nothing, writing there fills the gap with zero bytes. Positioning before the
// beginning raises EStreamError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/exceptions.h"

namespace zeb {

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  // Transfer up to Count bytes at the current position and advance it; the result is the number
  // of bytes transferred (0 for Count <= 0).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Moves the position and returns the new one.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }

  virtual int64_t Size();
  // Truncates or extends (with zero bytes) the stream; a position beyond the new end moves to
  // the end. The base class cannot change its size and raises EStreamError.
  virtual void SetSize(int64_t NewSize);

  // Transfer exactly Count bytes or raise EReadError / EWriteError.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);

  // Copies Count bytes from Source's position into this stream; Count = 0 copies the whole of
  // Source from its beginning. Returns the number of bytes copied. A Source that ends early
  // raises EReadError.
  int64_t CopyFrom(TStream& Source, int64_t Count);

 protected:
  // The position Seek(Offset, Origin) asks for, given the current position and size;
  // EStreamError if it lies before the beginning.
  static int64_t SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t Current, int64_t Size);
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;

  // The bytes of the stream; valid until the next change of its size.
  uint8_t* Memory() { return FData.data(); }
  const uint8_t* Memory() const { return FData.data(); }

  // Empties the stream and releases its memory.
  void Clear();

  // Replace the content with the whole of Stream (read from its beginning) or of the file; the
  // position is 0 afterwards.
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  // Write the whole content (whatever the position) to Stream at its position, or to the file.
  void SaveToStream(TStream& Stream) const;
  void SaveToFile(const std::string& FileName) const;

 private:
  void Resize(int64_t NewSize);

  std::vector<uint8_t> FData;  // grows geometrically, so appending is amortised O(1) per byte
  int64_t FPosition = 0;
};

// File open modes. fmCreate creates the file (or truncates an existing one) and opens it for
// reading and writing. The share flags are accepted for compatibility; the platform does not
// lock files.
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;
inline constexpr uint16_t fmCreate = 0xFF00;

// A stream on a file. Reads are served from an internal block buffer, so that many reads of a
// few bytes cost little; writes go to the file at once (errors are reported by the call that
// caused them) and update the buffered bytes they overlap.
class TFileStream : public TStream {
 public:
  // EFCreateError (fmCreate) or EFOpenError, naming the file, when it cannot be opened.
  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

  const std::string& FileName() const { return FFileName; }

 private:
  int64_t ReadDirect(uint8_t* Buffer, int64_t Count, int64_t Offset);
  bool FillBuffer();
  void PatchBuffer(const uint8_t* Data, int64_t Count, int64_t Offset);
  template <class E>
  [[noreturn]] void Raise(const char* verb, const std::string& reason) const;

  std::string FFileName;
  int FHandle = -1;
  bool FReadable = false;
  bool FWritable = false;
  int64_t FPosition = 0;
  std::vector<uint8_t> FBuffer;  // bytes FBufStart .. FBufStart + FBufLen - 1 of the file
  int64_t FBufStart = 0;
  int64_t FBufLen = 0;
};

}  // namespace zeb
