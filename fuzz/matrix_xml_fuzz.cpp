// Reads arbitrary bytes as matrix XML, from a stream and from a text file. A read that succeeds
// must have made no more cells than the input can hold; no read may crash, leak or touch memory
// outside its buffers.
#include <cstdint>
#include <string>

#include "fuzz/matrix_input.h"
#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"

using zeb::fuzz::Check;

namespace {

void CheckFits(const zeb::TMatrix& m, size_t inputBytes) {
  Check(zeb::fuzz::CellsOf(m) <= static_cast<int64_t>(inputBytes) / zeb::TMatrix::XmlMinCellBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("matrix_xml_fuzz");
  // The first byte chooses between the first envelope and the one with a given id.
  const std::string dataID = size > 0 && data[0] % 2 != 0 ? "m1" : "";

  zeb::TMemoryStream stream;
  zeb::fuzz::Load(stream, data, size);
  zeb::TMatrix fromStream(nullptr);
  if (fromStream.ReadFromXMLStream(stream, dataID)) CheckFits(fromStream, size);

  zeb::TMatrix fromFile(nullptr);
  if (fromFile.LoadFromXMLFile(scratch.Hold(data, size), dataID)) CheckFits(fromFile, size);
  return 0;
}
