// Named resources: bytes compiled into a program or library (cmake/ZebResources.cmake generates
// the code) and found again by name, case-insensitively. TBitmap::LoadFromResourceName decodes
// the pictures among them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zeb {

// Registers Bytes under Name while the object lives; the bytes are not copied and must outlive
// it (static data). A name registered again is served by the later registration until that one
// is gone. Generated code holds one registrar per resource as a static object, so a library's
// resources are found from the moment it is loaded until it is unloaded.
class TResourceRegistrar {
 public:
  TResourceRegistrar(std::string_view Name, const uint8_t* Bytes, size_t Size);
  ~TResourceRegistrar();
  TResourceRegistrar(const TResourceRegistrar&) = delete;
  TResourceRegistrar& operator=(const TResourceRegistrar&) = delete;

 private:
  std::string FKey;
  std::span<const uint8_t> FBytes;
};

// The bytes registered under Name (any letter case), or nothing.
std::optional<std::span<const uint8_t>> FindResource(std::string_view Name);

}  // namespace zeb
