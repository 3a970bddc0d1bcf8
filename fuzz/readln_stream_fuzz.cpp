// Reads arbitrary bytes line by line in every mode: the lines never hold more than was consumed,
// every call but the last advances, the end is reported exactly once at the end of the stream,
// and CountLinesInStream counts the LF bytes.
#include <algorithm>
#include <cstdint>

#include "core/streams.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::Check;
using zeb::fuzz::Load;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::TMemoryStream stream;
  Load(stream, data, size);
  for (int mode = 0; mode <= 5; ++mode) {
    stream.SetPosition(0);
    bool end = false;
    while (!end) {
      const int64_t before = stream.Position();
      const std::string line = zeb::ReadLnStream(stream, end, mode);
      const int64_t consumed = stream.Position() - before;
      Check(static_cast<int64_t>(line.size()) <= consumed);
      Check(end ? stream.Position() == stream.Size() : consumed > 0);
    }
  }
  stream.SetPosition(0);
  Check(zeb::CountLinesInStream(stream) == std::count(data, data + size, '\n'));
  return 0;
}
