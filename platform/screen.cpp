// The process's screen: its resolution, the installed font families and the cursor.
#include <memory>
#include <mutex>

#include "platform/detail/fonts.h"
#include "platform/graphics.h"
#include "platform/stringlist.h"

namespace zeb {

namespace {

// Screens of several threads may list the fonts at once.
std::mutex FontListLock;

}  // namespace

TScreen::TScreen() = default;

TScreen::~TScreen() = default;

const TStringList& TScreen::Fonts() {
  std::lock_guard guard(FontListLock);
  if (!FFonts) {
    auto fonts = std::make_unique<TStringList>();
    for (const std::string& family : detail::FontFamilies()) fonts->Add(family);
    FFonts = std::move(fonts);
  }
  return *FFonts;
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

std::optional<bool> FontFamilyIsTrueType(std::string_view Name) {
  const detail::TFontFamilyInfo family = detail::FontFamilyInfo(Name);
  if (!family.Installed) return std::nullopt;
  return family.TrueType;
}

}  // namespace zeb
