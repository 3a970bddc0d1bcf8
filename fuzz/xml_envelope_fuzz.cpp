// Feeds arbitrary bytes to the XML envelope reader, as a text file and as a stream, and checks
// the value helpers on every child it hands out. The reader is one, so both inputs must give
// the same envelopes with the same children.
#include <cstdint>
#include <string>
#include <vector>

#include "core/zebbase.h"
#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::Check;

namespace {

void CheckValue(std::string_view value) {
  Check(zeb::XMLUnescape(zeb::XMLEscape(value)) == value);
  if (const auto color = zeb::XMLStrToColor(value)) {
    Check(zeb::XMLStrToColor(zeb::XMLColorStr(*color)) == color);
  }
  zeb::XMLStrToBool(value);
  zeb::XMLNameIndex(zeb::xmlMouseActMode, value);
}

// Reads every envelope of the input from Input and lists their children, an empty entry after
// each envelope.
template <class Input>
std::vector<std::string> ReadAll(Input& In, std::string_view DataID) {
  std::vector<std::string> children;
  const auto collect = [&](std::string_view name, std::string_view attributes,
                           std::string_view value) {
    CheckValue(value);
    children.push_back(std::string(name) + '|' + std::string(attributes) + '|' +
                       std::string(value));
  };
  // Every envelope found consumes at least its opening tag, so this ends with the input.
  while (zeb::ReadXMLEnvelope(In, "custtextlbl", DataID, collect)) children.emplace_back();
  return children;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("xml_envelope_fuzz");
  // The first byte chooses between the first envelope and the one with a given id.
  const std::string_view dataID = size > 0 && data[0] % 2 != 0 ? "Label1" : "";

  zeb::TTextFile f(scratch.Hold(data, size));
  f.Reset();
  zeb::TMemoryStream stream;
  zeb::fuzz::Load(stream, data, size);
  Check(ReadAll(f, dataID) == ReadAll(stream, dataID));
  return 0;
}
