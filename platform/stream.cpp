/*
 * TStream turns a subclass's Read, Write and Seek into seek arithmetic, size measurement, chunked
 * copies and exact-count buffer transfers that throw on a shortfall. TMemoryStream keeps its bytes
 * in a vector with a position that may lie past the end. TFileStream reads and writes with pread
 * and pwrite at its own FPosition, so the descriptor's offset is never used. It also keeps one
 * read block of up to 64 KiB, described by FBufStart and FBufLen, that writes patch and SetSize
 * trims. Failures throw stream exceptions carrying byte counts or the system's error text.
 */
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace zeb {

namespace {

constexpr int64_t kCopyChunkSize = 64 * 1024;
constexpr int64_t kFileBufferSize = 64 * 1024;

// Repeats a positional read or write (transfer(offset) moves the bytes from offset on) until
// count bytes are through or the file ends. Returns the bytes moved, or -1 with errno set.
template <class Transfer>
int64_t RepeatTransfer(int64_t count, Transfer transfer) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = transfer(done);
    // An interrupted call moved nothing and is retried; any other error stops with errno still set
    // by that call.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // Zero from pread means end of file, so a short count is returned rather than looping.
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::string TransferError(const char* what, int64_t requested, int64_t done) {
  return std::string("Stream ") + what + " error: " + std::to_string(requested) +
         " bytes requested, " + std::to_string(done) + " transferred";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

int64_t TStream::SeekTarget(int64_t Offset, TSeekOrigin Origin, int64_t Current, int64_t Size) {
  int64_t base = 0;
  switch (Origin) {
    case soBeginning:
      base = 0;
      break;
    case soCurrent:
      base = Current;
      break;
    case soEnd:
      base = Size;
      break;
    default:
      throw EStreamError("Invalid seek origin " + std::to_string(int{Origin}));
  }
  int64_t target = 0;
  // Overflowing and negative targets throw, but a target past the end is allowed: with size 100
  // and soEnd, offset -30 gives 70, offset 10 gives 110, and offset -130 throws.
  if (__builtin_add_overflow(base, Offset, &target) || target < 0)
    throw EStreamError("Seek outside the stream (offset " + std::to_string(Offset) + ")");
  return target;
}

int64_t TStream::Size() {
  // Measures by seeking to the end and back, so the position is left where it was.
  const int64_t position = Position();
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) {
  throw EStreamError("This stream cannot change its size");
}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  auto* bytes = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const int64_t n = Read(bytes + done, Count - done);
    // A short Read is retried; zero or a negative count stops, and the shortfall then throws, e.g.
    // "10 bytes requested, 6 transferred".
    if (n <= 0) break;
    done += n;
  }
  if (done != Count) throw EReadError(TransferError("read", Count, done));
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  const auto* bytes = static_cast<const uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const int64_t n = Write(bytes + done, Count - done);
    if (n <= 0) break;
    done += n;
  }
  if (done != Count) throw EWriteError(TransferError("write", Count, done));
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count < 0) throw EStreamError("CopyFrom: negative byte count " + std::to_string(Count));
  // A count of zero copies the whole source from its start, rewinding it first, and returns the
  // source's size.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  // The buffer is at most 64 KiB and smaller for smaller copies; a source that runs short throws
  // from ReadBuffer after earlier chunks were already written.
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min(Count, kCopyChunkSize)));
  for (int64_t remaining = Count; remaining > 0;) {
    const int64_t n = std::min(remaining, kCopyChunkSize);
    Source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    remaining -= n;
  }
  return Count;
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
  const int64_t available = Size() - FPosition;
  const int64_t n = std::min(Count, available);
  // Covers a position at or past the end, which Seek allows, and a non-positive Count.
  if (n <= 0) return 0;
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  int64_t end = 0;
  // Position plus count beyond the int64 range would wrap, so it throws instead.
  if (__builtin_add_overflow(FPosition, Count, &end))
    throw EWriteError("Memory stream write beyond the addressable size");
  // Growing zero-fills any gap: with size 4 and position 10, writing 2 bytes gives size 12, with
  // bytes 4 to 9 zero.
  if (end > Size()) Resize(end);
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  FPosition = SeekTarget(Offset, Origin, FPosition, Size());
  return FPosition;
}

void TMemoryStream::Resize(int64_t NewSize) {
  try {
    FData.resize(static_cast<size_t>(NewSize));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory for a memory stream of " + std::to_string(NewSize) +
                       " bytes");
  } catch (const std::length_error&) {
    throw EOutOfMemory("Out of memory for a memory stream of " + std::to_string(NewSize) +
                       " bytes");
  }
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Negative stream size " + std::to_string(NewSize));
  Resize(NewSize);
  FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear() {
  // Swapping with an empty vector releases the storage, which clear alone would keep.
  std::vector<uint8_t>().swap(FData);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  // Reads into a temporary first, so a failed read leaves this stream's bytes as they were;
  // loading from itself only rewinds.
  if (&Stream != this) {
    Stream.SetPosition(0);
    TMemoryStream loaded;
    loaded.Resize(Stream.Size());
    Stream.ReadBuffer(loaded.Memory(), loaded.Size());
    FData.swap(loaded.FData);
  }
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& Stream) const {
  Stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream file(FileName, fmCreate);
  SaveToStream(file);
}

// ---------------------------------------------------------------------------------------------
// TFileStream

template <class E>
void TFileStream::Raise(const char* verb, const std::string& reason) const {
  throw E(std::string("Cannot ") + verb + " file \"" + FFileName + "\": " + reason);
}

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
  // Creating opens for reading and writing; otherwise the low two bits choose the access, and the
  // value 3 is refused.
  const bool create = (Mode & fmCreate) == fmCreate;
  const int access = Mode & 0x0003;
  if (!create && access == 0x0003)
    Raise<EFOpenError>("open", "invalid mode " + std::to_string(Mode));
  FReadable = create || access != fmOpenWrite;
  FWritable = create || access != fmOpenRead;
  int flags = O_CLOEXEC;
  if (create)
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  else
    flags |= FReadable && FWritable ? O_RDWR : FWritable ? O_WRONLY : O_RDONLY;
  // O_CLOEXEC keeps the descriptor out of programs started with exec; the 0666 permissions apply
  // only to a new file, reduced by the umask.
  FHandle = ::open(FileName.c_str(), flags, 0666);
  if (FHandle < 0) {
    if (create) Raise<EFCreateError>("create", std::strerror(errno));
    Raise<EFOpenError>("open", std::strerror(errno));
  }
  struct stat info {};
  // Opening a directory for reading can succeed, so it is rejected here. The descriptor is closed
  // first because no destructor runs after the constructor throws.
  if (fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    Raise<EFOpenError>("open", "it is a directory");
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::ReadDirect(uint8_t* Buffer, int64_t Count, int64_t Offset) {
  if (!FReadable) Raise<EReadError>("read", "it is open for writing only");
  const int64_t done = RepeatTransfer(Count, [&](int64_t offset) {
    return ::pread(FHandle, Buffer + offset, static_cast<size_t>(Count - offset),
                   static_cast<off_t>(Offset + offset));
  });
  if (done < 0) Raise<EReadError>("read", std::strerror(errno));
  return done;
}

// Loads the block that starts at the current position.
bool TFileStream::FillBuffer() {
  FBuffer.resize(kFileBufferSize);
  // Emptied before the read so that, if ReadDirect throws, the old bytes are not taken for the
  // block at the new start.
  FBufLen = 0;
  FBufStart = FPosition;
  FBufLen = ReadDirect(FBuffer.data(), kFileBufferSize, FPosition);
  return FBufLen > 0;
}

int64_t TFileStream::Read(void* Buffer, int64_t Count) {
  auto* out = static_cast<uint8_t*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const int64_t inBuffer = FPosition - FBufStart;
    if (inBuffer >= 0 && inBuffer < FBufLen) {
      // E.g. with block 0..65535 and position 65000, reading 100000 takes 536 bytes from the
      // block, then reads the remaining 99464 directly and ends the loop, any shortfall being end
      // of file.
      const int64_t n = std::min(Count - done, FBufLen - inBuffer);
      std::memcpy(out + done, FBuffer.data() + inBuffer, static_cast<size_t>(n));
      done += n;
      FPosition += n;
    } else if (Count - done >= kFileBufferSize) {
      // Large reads bypass the buffer: one copy less.
      const int64_t n = ReadDirect(out + done, Count - done, FPosition);
      done += n;
      FPosition += n;
      break;
    } else if (!FillBuffer()) {
      break;
    }
  }
  return done;
}

// Bytes written inside the buffered block are copied into it, so the block stays valid and a
// mix of small reads and writes does not reload it.
void TFileStream::PatchBuffer(const uint8_t* Data, int64_t Count, int64_t Offset) {
  // Only the overlap is copied: with block start 1000 and length 500, writing 100 bytes at 1450
  // copies 50 bytes into block index 450; bytes past the block do not extend it.
  const int64_t low = std::max(Offset, FBufStart);
  const int64_t high = std::min(Offset + Count, FBufStart + FBufLen);
  if (low < high)
    std::memcpy(FBuffer.data() + (low - FBufStart), Data + (low - Offset),
                static_cast<size_t>(high - low));
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  if (!FWritable) Raise<EWriteError>("write", "it is open for reading only");
  const auto* bytes = static_cast<const uint8_t*>(Buffer);
  const int64_t done = RepeatTransfer(Count, [&](int64_t offset) {
    return ::pwrite(FHandle, bytes + offset, static_cast<size_t>(Count - offset),
                    static_cast<off_t>(FPosition + offset));
  });
  if (done < 0) Raise<EWriteError>("write", std::strerror(errno));
  // Patches with the bytes actually written, which may be fewer than Count.
  PatchBuffer(bytes, done, FPosition);
  FPosition += done;
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Only soEnd needs the size, so other origins skip the fstat.
  const int64_t size = Origin == soEnd ? Size() : 0;
  FPosition = SeekTarget(Offset, Origin, FPosition, size);
  return FPosition;
}

int64_t TFileStream::Size() {
  struct stat info {};
  if (fstat(FHandle, &info) != 0) Raise<EStreamError>("get the size of", std::strerror(errno));
  return static_cast<int64_t>(info.st_size);
}

void TFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Negative stream size " + std::to_string(NewSize));
  if (!FWritable) Raise<EWriteError>("resize", "it is open for reading only");
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    Raise<EWriteError>("resize", std::strerror(errno));
  // Truncating trims the block so cut bytes are not served from it: with block start 1000 and
  // length 500, new size 1200 leaves 200 and new size 900 leaves 0. Growing never lengthens it.
  FBufLen = std::clamp<int64_t>(NewSize - FBufStart, 0, FBufLen);
  FPosition = std::min(FPosition, NewSize);
}

}  // namespace zeb
