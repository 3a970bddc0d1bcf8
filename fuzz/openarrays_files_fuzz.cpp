// Reads arbitrary bytes as array files of both forms, with every loader overload. A refused
// file leaves the outputs as they were; a loaded array holds no more cells than the file can
// encode, and storing it again and loading that gives back the same extents, bits and comment.
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz/scratch_file.h"
#include "fuzz/stream_input.h"
#include "numerics/openarrays.h"

using zeb::fuzz::Check;
namespace oa = zeb::openarrays;

namespace {

const std::string kUntouched = "untouched";

// Every cell's bits in storage order.
template <class A>
std::vector<uint64_t> BitsOf(const A& a) {
  std::vector<uint64_t> bits;
  oa::ForEachCell(a, [&](auto cell) {
    if constexpr (std::is_same_v<decltype(cell), double>) {
      bits.push_back(std::bit_cast<uint64_t>(cell));
    } else {
      bits.push_back(static_cast<uint32_t>(cell));
    }
  });
  return bits;
}

// Loads Path with Load(path, array, comment); checks the result and, after a success, the
// round trip through Store(path, array, comment) into the second scratch file.
template <class A, class LoadFn, class StoreFn>
void CheckLoader(const std::string& Path, size_t Size, size_t MinCellBytes, LoadFn Load,
                 StoreFn Store) {
  static const zeb::fuzz::TScratchFile again("openarrays_files_fuzz_again");
  A array;
  std::string comment = kUntouched;
  const int code = Load(Path, array, comment);
  Check(code >= -4 && code <= 0);
  if (code != 0) {
    Check(array.empty() && comment == kUntouched);
    return;
  }
  const auto shape = oa::ShapeOf(array);
  Check(shape.has_value());
  Check(BitsOf(array).size() * MinCellBytes <= Size);

  const std::string& copyPath = again.Hold(nullptr, 0);
  Check(Store(copyPath, array, comment) == 0);
  A reloaded;
  std::string reloadedComment;
  Check(Load(copyPath, reloaded, reloadedComment) == 0);
  Check(oa::ShapeOf(reloaded) == shape && BitsOf(reloaded) == BitsOf(array) &&
        reloadedComment == comment);
}

template <class A>
void CheckTextLoader(const std::string& Path, size_t Size) {
  CheckLoader<A>(
      Path, Size, 2,
      [](const std::string& p, A& a, std::string& c) { return zeb::LoadArray(p, a, c); },
      [](const std::string& p, const A& a, const std::string& c) {
        return zeb::StoreArray(p, a, c);
      });
}

template <class A>
void CheckBinaryLoader(const std::string& Path, size_t Size, bool ConvertCells) {
  constexpr size_t cellBytes = std::is_same_v<oa::ArrayCell<A>, double> ? 8 : 4;
  // A converted Integer file holds 4 bytes per Double cell.
  CheckLoader<A>(
      Path, Size, ConvertCells ? 4 : cellBytes,
      [ConvertCells](const std::string& p, A& a, std::string& c) {
        return zeb::LoadBinaryArray(p, a, c, ConvertCells);
      },
      [](const std::string& p, const A& a, const std::string& c) {
        return zeb::SaveBinaryArray(p, a, c);
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const zeb::fuzz::TScratchFile scratch("openarrays_files_fuzz");
  const std::string& path = scratch.Hold(data, size);

  CheckTextLoader<zeb::TIntArray>(path, size);
  CheckTextLoader<zeb::TInt2DArray>(path, size);
  CheckTextLoader<zeb::TInt3DArray>(path, size);
  CheckTextLoader<zeb::TInt4DArray>(path, size);
  CheckTextLoader<zeb::TDoubleArray>(path, size);
  CheckTextLoader<zeb::TDouble2DArray>(path, size);
  CheckTextLoader<zeb::TDouble3DArray>(path, size);
  CheckTextLoader<zeb::TDouble4DArray>(path, size);

  for (const bool convert : {false, true}) {
    CheckBinaryLoader<zeb::TInt2DArray>(path, size, convert);
    CheckBinaryLoader<zeb::TDouble2DArray>(path, size, convert);
    CheckBinaryLoader<zeb::TDouble3DArray>(path, size, convert);
    CheckBinaryLoader<zeb::TDouble4DArray>(path, size, convert);
  }

  int dims[4] = {-9, -9, -9, -9}, code = -9;
  std::string comment = kUntouched;
  const int status =
      zeb::ReadBinaryArrayHeader(path, dims[0], dims[1], dims[2], dims[3], comment, code);
  Check(status == 0 || status == -3 || status == -4);
  if (status == 0) {
    Check(code == zeb::ArrayFileIntegerCells || code == zeb::ArrayFileDoubleCells);
    Check(comment.size() + 36 <= size);
  } else {
    Check(dims[0] == -9 && code == -9 && comment == kUntouched);
  }
  return 0;
}
