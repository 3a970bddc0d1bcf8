// The number scanners and the binary value readers over arbitrary bytes: every scan of a
// non-empty rest consumes at least one byte, floating-point results are always finite, and an
// extended value decodes, encodes and decodes again to itself.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/streams.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::Check;
using zeb::fuzz::Load;

namespace {

template <class Scan>
void ScanAll(zeb::TMemoryStream& stream, Scan scan) {
  stream.SetPosition(0);
  while (stream.Position() < stream.Size()) {
    const int64_t before = stream.Position();
    scan();
    Check(stream.Position() > before);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::TMemoryStream stream;
  Load(stream, data, size);
  ScanAll(stream, [&] {
    bool overflow = false;
    zeb::ScanStreamDecimal(stream, overflow);
  });
  for (int decPChar = 0; decPChar <= 3; ++decPChar)
    for (const bool allowExp : {false, true})
      ScanAll(stream,
              [&] { Check(std::isfinite(zeb::ScanStreamFPNum(stream, allowExp, decPChar))); });

  stream.SetPosition(0);
  for (;;) {
    const int64_t rest = stream.Size() - stream.Position();
    bool ioError = false;
    const long double x = zeb::ReadExtendedFromStream(stream, ioError);
    Check(ioError == (rest < 10));
    if (ioError) break;
    const long double again = zeb::DecodeExtended(zeb::EncodeExtended(x));
    Check(std::isnan(x) ? std::isnan(again) : again == x && std::signbit(again) == std::signbit(x));
  }
  Check(stream.Position() == stream.Size());
  return 0;
}
