// Runs the tag scanners over arbitrary bytes: every call must advance (or be at the end), the
// contents must stay within the bound, and the attribute scanner must digest whatever attribute
// text comes back. The first byte picks a small contents bound for some inputs so that the bound
// is reached often. The text-file scanner reads the same bytes from a temporary file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/streams.h"
#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::Check;
using zeb::fuzz::Load;

namespace {

const std::vector<std::string> kTags = {"a", "b", "/a", "?xml", "x", "dummy"};

void ScanAttributes(const std::string& attributes) {
  for (const char* name : {"id", "x", "sig", ""}) {
    const std::string value = zeb::ScanForXMLAttrib(attributes, name);
    Check(value.size() <= attributes.size());
  }
}

void ScanStream(const uint8_t* data, size_t size) {
  zeb::TMemoryStream stream;
  Load(stream, data, size);
  std::string attributes, contents;
  int64_t previous = -1;
  while (stream.Position() < stream.Size()) {
    const int ix = zeb::ReadNextTagInStream(stream, kTags, attributes, contents);
    Check(ix >= 0 && ix < static_cast<int>(kTags.size()));
    Check(stream.Position() > previous);
    Check(static_cast<int64_t>(contents.size()) <= zeb::MaxXMLContentsLength());
    previous = stream.Position();
    ScanAttributes(attributes);
  }
  stream.SetPosition(0);
  zeb::ScanStreamForXMLTag(stream, "x", attributes, contents);
  int ix = 0;
  zeb::ReadStreamUntilTagList(stream, kTags, ix);
  Check(ix >= -1 && ix < static_cast<int>(kTags.size()));
}

void ScanTextFile(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("xml_tags_fuzz");
  zeb::TTextFile file(scratch.Hold(data, size));
  file.Reset();
  std::string attributes, contents;
  for (size_t calls = 0; !file.Eof(); ++calls) {
    Check(calls <= size);  // every call reads at least one character
    zeb::ReadNextTagInTextFile(file, kTags, attributes, contents);
    ScanAttributes(attributes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zeb::SetMaxXMLContentsLength(data[0] & 1 ? 1 + data[0] : zeb::kDefaultMaxXMLContentsLength);
  ScanStream(data + 1, size - 1);
  ScanTextFile(data + 1, size - 1);
  return 0;
}
