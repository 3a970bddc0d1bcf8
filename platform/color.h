// Colours of the host stand-in. A TColor holds low byte red, then green, then blue (0x00BBGGRR).
// Values from 0x80000000 up name system colours (0x80000000 plus a TSystemColorIndex); they are
// drawn in the colour ColorToRGB resolves them to, so a pixel always holds a plain RGB value.
// clNone and clDefault are markers that controls interpret; drawn, they resolve like any other
// value (their low three bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zeb {

using TColor = uint32_t;

// The stand-in host's system colours: a fixed light theme. The indices name the roles.
enum TSystemColorIndex : uint8_t {
  sciScrollBar,
  sciDesktop,
  sciActiveCaption,
  sciInactiveCaption,
  sciMenu,
  sciWindow,
  sciWindowFrame,
  sciMenuText,
  sciWindowText,
  sciCaptionText,
  sciActiveBorder,
  sciInactiveBorder,
  sciAppWorkSpace,
  sciHighlight,
  sciHighlightText,
  sciButtonFace,
  sciButtonShadow,
  sciGrayText,
  sciButtonText,
  sciInactiveCaptionText,
  sciButtonHighlight,
  sci3DDarkShadow,
  sci3DLight,
  sciInfoText,
  sciInfoBackground,
  sciSystemColorCount
};

inline constexpr uint32_t SystemColorBase = 0x80000000u;

// The 0x00BBGGRR colour a value is drawn in: a system colour resolves through the theme (an index
// beyond the table gives black), any other value keeps its low three bytes.
uint32_t ColorToRGB(TColor Color);

// The named colours.
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                        clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080,
                        clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                        clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000,
                        clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                        clMedGray = 0xA4A0A0, clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// The system colours.
inline constexpr TColor clScrollBar = SystemColorBase | sciScrollBar,
                        clBackground = SystemColorBase | sciDesktop,
                        clActiveCaption = SystemColorBase | sciActiveCaption,
                        clInactiveCaption = SystemColorBase | sciInactiveCaption,
                        clMenu = SystemColorBase | sciMenu, clWindow = SystemColorBase | sciWindow,
                        clWindowFrame = SystemColorBase | sciWindowFrame,
                        clMenuText = SystemColorBase | sciMenuText,
                        clWindowText = SystemColorBase | sciWindowText,
                        clCaptionText = SystemColorBase | sciCaptionText,
                        clActiveBorder = SystemColorBase | sciActiveBorder,
                        clInactiveBorder = SystemColorBase | sciInactiveBorder,
                        clAppWorkSpace = SystemColorBase | sciAppWorkSpace,
                        clHighlight = SystemColorBase | sciHighlight,
                        clHighlightText = SystemColorBase | sciHighlightText,
                        clBtnFace = SystemColorBase | sciButtonFace,
                        clBtnShadow = SystemColorBase | sciButtonShadow,
                        clGrayText = SystemColorBase | sciGrayText,
                        clBtnText = SystemColorBase | sciButtonText,
                        clInactiveCaptionText = SystemColorBase | sciInactiveCaptionText,
                        clBtnHighlight = SystemColorBase | sciButtonHighlight,
                        cl3DDkShadow = SystemColorBase | sci3DDarkShadow,
                        cl3DLight = SystemColorBase | sci3DLight,
                        clInfoText = SystemColorBase | sciInfoText,
                        clInfoBk = SystemColorBase | sciInfoBackground;

// "clRed" for a named or system colour, else "$00BBGGRR" (eight upper-case hexadecimal digits).
std::string ColorToString(TColor Color);
// The inverse: a colour name (case-insensitive), "$" followed by one to eight hexadecimal digits,
// or a decimal number (optionally negative, taken as its 32-bit pattern). Raises EConvertError
// for any other text.
TColor StringToColor(std::string_view Text);

}  // namespace zeb
