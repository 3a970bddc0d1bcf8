// Feeds arbitrary bytes, as a text file, to the XML envelope reader and checks the value helpers
// on every child it hands out.
#include <cstdint>
#include <string>

#include "core/zebbase.h"
#include "fuzz/scratch_file.h"

namespace {

void CheckValue(std::string_view value) {
  if (zeb::XMLUnescape(zeb::XMLEscape(value)) != value) __builtin_trap();
  if (const auto color = zeb::XMLStrToColor(value)) {
    if (zeb::XMLStrToColor(zeb::XMLColorStr(*color)) != color) __builtin_trap();
  }
  zeb::XMLStrToBool(value);
  zeb::XMLNameIndex(zeb::xmlMouseActMode, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("xml_envelope_fuzz");
  const std::string& path = scratch.Hold(data, size);

  // The first byte chooses between the first envelope and the one with a given id.
  const std::string_view dataID = size > 0 && data[0] % 2 != 0 ? "Label1" : "";
  zeb::TTextFile f(path);
  f.Reset();
  // Every envelope found consumes at least its opening line, so this ends with the file.
  while (zeb::ReadXMLEnvelope(
      f, "custtextlbl", dataID,
      [](std::string_view, std::string_view, std::string_view value) { CheckValue(value); })) {
  }
  return 0;
}
