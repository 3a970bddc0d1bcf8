// Colours, pens, brushes and fonts of the host stand-in.
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"

namespace zeb {
namespace {

TEST(ColorText, NamesAndHexRoundTrip) {
  const struct {
    TColor Color;
    const char* Text;
  } cases[] = {{clRed, "clRed"},          {clBtnFace, "clBtnFace"},  {clNone, "clNone"},
               {0x00123456, "$00123456"}, {0x80000040, "$80000040"}, {0x00ABCDEF, "$00ABCDEF"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToString(c.Color), c.Text);
    EXPECT_EQ(StringToColor(c.Text), c.Color) << c.Text;
  }
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  EXPECT_EQ(StringToColor("$ff"), 0xFFu);
  EXPECT_EQ(StringToColor("255"), 0xFFu);
  EXPECT_EQ(StringToColor("-16777201"), 0xFF00000Fu);  // a negative number as its bit pattern
  for (const char* bad : {"", "$", "red", "$123456789", "12x", "4294967296", "--1"})
    EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
}

TEST(ColorText, SystemColoursResolveThroughTheTheme) {
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
  EXPECT_EQ(ColorToRGB(clRed | 0x0F000000), clRed);
  EXPECT_EQ(ColorToRGB(SystemColorBase | 200), 0u);
}

TEST(GraphicsObjects, SettersFireOnChangeOnlyOnChange) {
  TPen pen;
  int changes = 0;
  pen.OnChange = [&](TObject*) { ++changes; };
  pen.SetColor(clRed);
  pen.SetColor(clRed);
  pen.SetWidth(0);  // stored as 1, the default: no change
  pen.SetWidth(3);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(pen.Width(), 3);

  TBrush brush;
  brush.SetStyle(bsClear);
  brush.SetColor(brush.Color());  // a colour makes a clear brush solid
  EXPECT_EQ(brush.Style(), bsSolid);
}

TEST(GraphicsObjects, FontSizeHeightAndResolution) {
  TFont font;
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Height(), -11);  // 8 pt at 96 dpi is 10.67 pixels
  font.SetSize(12);
  EXPECT_EQ(font.Height(), -16);
  font.SetPixelsPerInch(300);  // keeps the pixel height
  EXPECT_EQ(font.Height(), -16);
  EXPECT_EQ(font.Size(), 4);

  TFont printerFont;
  printerFont.SetPixelsPerInch(300);
  TFont screenFont;
  screenFont.SetSize(10);
  printerFont.Assign(&screenFont);  // another resolution: copied by points
  EXPECT_EQ(printerFont.Size(), 10);
  EXPECT_EQ(printerFont.Height(), -42);
  EXPECT_EQ(printerFont.PixelsPerInch(), 300);
}

}  // namespace
}  // namespace zeb
