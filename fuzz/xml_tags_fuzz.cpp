// Runs the tag scanners over arbitrary bytes: every call must advance (or be at the end), the
// contents must stay within the bound, and the attribute scanner must digest whatever attribute
// text comes back. The first byte picks a small contents bound for some inputs so that the bound
// is reached often. The text-file scanner reads the same bytes from a temporary file.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/streams.h"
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

void ScanTextFile(const std::string& text) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("zeb_xml_tags_fuzz_" + std::to_string(::getpid())))
          .string();
  std::ofstream(path, std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  zeb::TTextFile file(path);
  file.Reset();
  std::string attributes, contents;
  for (size_t calls = 0; !file.Eof(); ++calls) {
    Check(calls <= text.size());  // every call reads at least one character
    zeb::ReadNextTagInTextFile(file, kTags, attributes, contents);
    ScanAttributes(attributes);
  }
  file.Close();
  std::filesystem::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zeb::SetMaxXMLContentsLength(data[0] & 1 ? 1 + data[0] : zeb::kDefaultMaxXMLContentsLength);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  ScanStream(data + 1, size - 1);
  ScanTextFile(text);
  return 0;
}
