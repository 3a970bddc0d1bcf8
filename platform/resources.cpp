#include "platform/resources.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ascii.h"

namespace zeb {

namespace {

// Every registration of each name (upper-cased), the latest last.
struct TRegistry {
  std::mutex Lock;
  std::map<std::string, std::vector<std::span<const uint8_t>>, std::less<>> Entries;
};

// A function-local static: registrars in other libraries' static initialisers may run before
// any of this library's own.
TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

std::string Key(std::string_view Name) {
  std::string key(Name);
  std::transform(key.begin(), key.end(), key.begin(), AsciiToUpper);
  return key;
}

}  // namespace

TResourceRegistrar::TResourceRegistrar(std::string_view Name, const uint8_t* Bytes, size_t Size)
    : FKey(Key(Name)), FBytes(Bytes, Size) {
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.Lock);
  registry.Entries[FKey].push_back(FBytes);
}

TResourceRegistrar::~TResourceRegistrar() {
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.Lock);
  const auto entry = registry.Entries.find(FKey);
  if (entry == registry.Entries.end()) return;
  auto& spans = entry->second;
  // The latest registration of these bytes is this one.
  const auto mine = std::find_if(spans.rbegin(), spans.rend(), [&](std::span<const uint8_t> s) {
    return s.data() == FBytes.data() && s.size() == FBytes.size();
  });
  if (mine != spans.rend()) spans.erase(std::next(mine).base());
  if (spans.empty()) registry.Entries.erase(entry);
}

std::optional<std::span<const uint8_t>> FindResource(std::string_view Name) {
  TRegistry& registry = Registry();
  const std::lock_guard lock(registry.Lock);
  const auto entry = registry.Entries.find(Key(Name));
  if (entry == registry.Entries.end()) return std::nullopt;
  return entry->second.back();
}

}  // namespace zeb
