#include "platform/color.h"

#include <array>
#include <charconv>

#include "platform/ascii.h"
#include "platform/exceptions.h"

namespace zeb {

namespace {

// 0x00BBGGRR, indexed by TSystemColorIndex.
constexpr std::array<uint32_t, sciSystemColorCount> kSystemTheme = {
    0xC8C8C8,  // scroll bar
    0x6B4A2F,  // desktop
    0xD1B499,  // active caption
    0xDBCDBF,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xFCF7F4,  // inactive border
    0xABABAB,  // application work space
    0xD77800,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // grey text
    0x000000,  // button text
    0x000000,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3-D dark shadow
    0xE3E3E3,  // 3-D light
    0x000000,  // info text
    0xE1FFFF,  // info background
};

struct TColorName {
  TColor Color;
  std::string_view Name;
};

// Every colour with a name, the named colours first: a value that has two names (none here)
// would print as the first.
constexpr TColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
};

[[noreturn]] void RaiseNotAColor(std::string_view Text) {
  throw EConvertError("'" + std::string(Text) + "' is not a valid color value");
}

}  // namespace

uint32_t ColorToRGB(TColor Color) {
  if (Color >= SystemColorBase) {
    const uint32_t index = Color - SystemColorBase;
    return index < kSystemTheme.size() ? kSystemTheme[index] : 0;
  }
  return Color & 0xFFFFFFu;
}

std::string ColorToString(TColor Color) {
  for (const TColorName& entry : kColorNames)
    if (entry.Color == Color) return std::string(entry.Name);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "$00000000";
  for (int i = 8; i >= 1; --i, Color >>= 4) text[i] = kDigits[Color & 0xF];
  return text;
}

TColor StringToColor(std::string_view Text) {
  for (const TColorName& entry : kColorNames)
    if (EqualIgnoringAsciiCase(entry.Name, Text)) return entry.Color;
  const bool hex = !Text.empty() && Text.front() == '$';
  std::string_view digits = hex ? Text.substr(1) : Text;
  const bool negative = !hex && !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.size() > (hex ? 8u : 10u)) RaiseNotAColor(Text);
  uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  if (error != std::errc() || end != digits.data() + digits.size()) RaiseNotAColor(Text);
  if (!hex && value > (negative ? 0x80000000u : 0x7FFFFFFFu)) RaiseNotAColor(Text);
  return static_cast<TColor>(negative ? 0 - value : value);
}

}  // namespace zeb
