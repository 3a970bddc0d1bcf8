// Text on the canvas. Expected metrics come from FreeType itself, driven here directly on the
// font file (an independent path through its API): advances are the hinted 26.6 advances rounded
// to whole pixels, halves up ((a + 32) >> 6), the ascent and descent the size's 26.6 ascender and
// descender rounded the same way.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/detail/fonts.h"
#include "platform/graphics.h"
#include "platform/recorder.h"
#include "platform/stringlist.h"

namespace zeb {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kWhite = 0xFFFFFF;

// DejaVu Sans opened by FreeType at an em size in pixels.
class TFreeTypeFace {
 public:
  explicit TFreeTypeFace(int EmPixels) {
    EXPECT_EQ(FT_Init_FreeType(&FLibrary), 0);
    EXPECT_EQ(FT_New_Face(FLibrary, kDejaVuSans, 0, &FFace), 0);
    // Passing 0 as the width makes FreeType take it equal to the height, so the em square is
    // EmPixels by EmPixels, matching the canvas's negative font height.
    EXPECT_EQ(FT_Set_Pixel_Sizes(FFace, 0, static_cast<FT_UInt>(EmPixels)), 0);
  }
  ~TFreeTypeFace() {
    // The face belongs to the library, so it is released before the library is.
    FT_Done_Face(FFace);
    FT_Done_FreeType(FLibrary);
  }

  // 26.6 fixed point has 64 units per pixel; adding 32 before the shift rounds halves up. For
  // example, 650 (10.16 px) gives 682 >> 6 = 10, and 672 (10.5 px) gives 704 >> 6 = 11.
  static int Pixels(FT_Pos Value) { return static_cast<int>((Value + 32) >> 6); }

  // Target is an FT_LOAD_TARGET_* flag that picks the hinting mode. The advance is read from the
  // glyph slot, which each load overwrites, so it is taken straight after loading.
  int Advance(char32_t Char, FT_Int32 Target) const {
    EXPECT_EQ(FT_Load_Char(FFace, Char, FT_LOAD_DEFAULT | Target), 0);
    return Pixels(FFace->glyph->advance.x);
  }
  // Sums the per-character rounded advances with no kerning. Rounding each advance before adding
  // is the rule the canvas's TextWidth is held to.
  int Width(std::u32string_view Text, FT_Int32 Target) const {
    int width = 0;
    for (char32_t c : Text) width += Advance(c, Target);
    return width;
  }
  int Ascent() const { return Pixels(FFace->size->metrics.ascender); }
  // FreeType's descender is negative (below the baseline), so it is negated first and Descent
  // comes out as a positive distance.
  int Descent() const { return Pixels(-FFace->size->metrics.descender); }
  int UnderlineThickness() const {
    // underline_thickness is in font units; FT_MulFix with the size's y_scale turns it into 26.6
    // pixels before rounding. The max keeps at least one pixel at small sizes where it would round
    // to 0.
    return std::max(1, Pixels(FT_MulFix(FFace->underline_thickness, FFace->size->metrics.y_scale)));
  }

 private:
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
};

// A white bitmap with a canvas whose font is DejaVu Sans at an em size in pixels.
struct TTextCanvas {
  // Declared before Canvas so the bitmap is constructed first and the canvas receives a pointer to
  // a finished bitmap.
  TBitmap32 Bitmap;
  TCanvas Canvas;
  TTextCanvas(int Width, int Height, int EmPixels, TFontQuality Quality = fqDefault)
      : Bitmap(Width, Height, kWhite), Canvas(&Bitmap) {
    Canvas.Font().SetName("DejaVu Sans");
    // A negative height asks for an em size in pixels; a positive one is the cell height, as
    // PositiveHeightIsTheCellHeight checks.
    Canvas.Font().SetHeight(-EmPixels);
    Canvas.Font().SetColor(clBlack);
    Canvas.Font().SetQuality(Quality);
  }
};

// The smallest rectangle holding every pixel that differs from Background.
TRect PaintedBounds(const TBitmap32& Bitmap, uint32_t Background = kWhite) {
  // Starts inverted so that an untouched bitmap returns exactly {Width, Height, 0, 0}, which the
  // tests compare against to mean nothing was painted; Right and Bottom are exclusive.
  TRect bounds{Bitmap.Width(), Bitmap.Height(), 0, 0};
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x)
      if (Bitmap.Pixel(x, y) != Background) {
        bounds.Left = std::min(bounds.Left, x);
        bounds.Top = std::min(bounds.Top, y);
        bounds.Right = std::max(bounds.Right, x + 1);
        bounds.Bottom = std::max(bounds.Bottom, y + 1);
      }
  return bounds;
}

TEST(TextMetrics, AdvancesAscentAndDescentAreFreeTypesRounded) {
  const std::u32string text = U"Hello, WAVy world 0123!";
  // All ASCII, so these UTF-8 bytes are the same characters as text.
  const std::string utf8 = "Hello, WAVy world 0123!";
  for (int em : {9, 11, 13, 16, 32, 47}) {
    const TFreeTypeFace face(em);
    // Default quality is checked against normal hinting and non-antialiased against monochrome
    // hinting, since the two can give different advances.
    for (const auto& [quality, target] : {std::pair{fqDefault, FT_LOAD_TARGET_NORMAL},
                                          std::pair{fqNonAntialiased, FT_LOAD_TARGET_MONO}}) {
      // A 1 by 1 bitmap is enough because only measuring happens here.
      TTextCanvas text_canvas(1, 1, em, quality);
      const TCanvas& canvas = text_canvas.Canvas;
      EXPECT_EQ(canvas.TextWidth(utf8), face.Width(text, target)) << em;
      EXPECT_EQ(canvas.TextHeight(utf8), face.Ascent() + face.Descent()) << em;
      EXPECT_EQ(canvas.TextExtent(utf8), (TSize{canvas.TextWidth(utf8), canvas.TextHeight(utf8)}));
    }
  }
}

// A canvas with no bitmap still measures. An empty string has width 0 but still the full ascent
// plus descent as its height.
TEST(TextMetrics, MeasuringNeedsNoTarget) {
  TCanvas canvas;
  canvas.Font().SetName("DejaVu Sans");
  canvas.Font().SetHeight(-13);
  const TFreeTypeFace face(13);
  EXPECT_EQ(canvas.TextWidth("abc"), face.Width(U"abc", FT_LOAD_TARGET_NORMAL));
  EXPECT_EQ(canvas.TextHeight(""), face.Ascent() + face.Descent());
  EXPECT_EQ(canvas.TextWidth(""), 0);
}

TEST(TextMetrics, PositiveHeightIsTheCellHeight) {
  TCanvas canvas;
  canvas.Font().SetName("DejaVu Sans");
  for (int height : {8, 12, 13, 16, 20, 33, 100}) {
    canvas.Font().SetHeight(height);
    EXPECT_EQ(canvas.TextHeight("x"), height) << height;
  }
}

// Height 0 must measure like an 11-pixel em. Magnitudes far beyond the largest size, of either
// sign, must clamp to the largest em size.
TEST(TextMetrics, ZeroAndHugeHeightsTakeTheDefaultAndTheLargestSize) {
  const struct {
    int Height;
    int SameAs;
  } cases[] = {{0, -11}, {-100000, -detail::MaxEmPixels}, {100000, -detail::MaxEmPixels}};
  TCanvas canvas, reference;
  for (TCanvas* c : {&canvas, &reference}) c->Font().SetName("DejaVu Sans");
  for (const auto& c : cases) {
    canvas.Font().SetHeight(c.Height);
    reference.Font().SetHeight(c.SameAs);
    EXPECT_EQ(canvas.TextExtent("Wg"), reference.TextExtent("Wg")) << c.Height;
  }
}

// Each case pairs the bytes with the expected characters. Valid UTF-8 decodes as UTF-8; truncated,
// overlong or surrogate sequences fall back to one Windows-1252 character per byte, so 0x82
// becomes U+201A. 0x8D has no 1252 character and passes through as U+008D.
TEST(TextMetrics, Windows1252BytesAreTheirCharacters) {
  const struct {
    const char* Bytes;
    std::u32string Chars;
  } cases[] = {{"\x80", U"\u20AC"},
               {"\xE2\x82\xAC", U"\u20AC"},
               {"\x9F\x8D", U"\u0178\u008D"},
               {"caf\xE9", U"caf\u00E9"},
               {"caf\xC3\xA9", U"caf\u00E9"},
               {"\xE2\x82", U"\u00E2\u201A"},            // truncated sequence
               {"\xC0\xAF", U"\u00C0\u00AF"},            // overlong form
               {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},  // a surrogate
               {"\xF0\x9F\x98\x80", U"\U0001F600"}};
  for (const auto& c : cases) EXPECT_EQ(detail::DecodeText(c.Bytes), c.Chars) << c.Bytes;

  TCanvas canvas;
  canvas.Font().SetName("DejaVu Sans");
  canvas.Font().SetHeight(-16);
  // The euro sign measures the same whether written as its 1252 byte or its UTF-8 bytes, and both
  // match FreeType's advance for U+20AC.
  EXPECT_EQ(canvas.TextWidth("\x80"), canvas.TextWidth("\xE2\x82\xAC"));
  EXPECT_EQ(canvas.TextWidth("\x80"), TFreeTypeFace(16).Advance(0x20AC, FT_LOAD_TARGET_NORMAL));
}

TEST(TextMetrics, MissingCharactersTakeTheNotdefGlyph) {
  TTextCanvas c(60, 30, 16);
  const TFreeTypeFace face(16);
  const std::string unassigned = "\xF4\x8F\xBF\xBD";  // U+10FFFD, in no font
  // FreeType maps a character the font lacks to glyph 0, so its advance is the expected width.
  EXPECT_EQ(c.Canvas.TextWidth(unassigned), face.Advance(0x10FFFD, FT_LOAD_TARGET_NORMAL));
  c.Canvas.Brush().SetStyle(bsClear);
  c.Canvas.TextOut(2, 2, unassigned);
  // Something must be painted: the missing character draws a visible glyph rather than being
  // skipped.
  EXPECT_NE(PaintedBounds(c.Bitmap), (TRect{60, 30, 0, 0}));
}

TEST(TextOut, OpaqueCellIsTheTextExtent) {
  for (int em : {11, 32}) {
    // With brush and font the same colour, glyphs cannot be told from the opaque fill, so the
    // painted bounds are exactly the cell.
    TTextCanvas c(400, 80, em);
    c.Canvas.Brush().SetColor(clLime);
    c.Canvas.Font().SetColor(clLime);  // glyphs blend to the cell's colour
    c.Canvas.TextOut(7, 5, "Hello world");
    const TSize extent = c.Canvas.TextExtent("Hello world");
    EXPECT_EQ(PaintedBounds(c.Bitmap), (TRect{7, 5, 7 + extent.cx, 5 + extent.cy})) << em;
    for (int y = 5; y < 5 + extent.cy; ++y)
      for (int x = 7; x < 7 + extent.cx; ++x) ASSERT_EQ(c.Bitmap.Pixel(x, y), clLime);
    // TextOut leaves the pen at the end of the text on the same baseline row: x advances by the
    // width, y is unchanged.
    EXPECT_EQ(c.Canvas.PenPos(), (TPoint{7 + extent.cx, 5}));
  }
}

TEST(TextOut, MonochromeGlyphsUseOnlyTheFontColourInsideTheCell) {
  TTextCanvas c(300, 60, 20, fqNonAntialiased);
  c.Canvas.Brush().SetStyle(bsClear);
  c.Canvas.Font().SetColor(clRed);
  c.Canvas.TextOut(3, 4, "Quartz & jigs");
  const TSize extent = c.Canvas.TextExtent("Quartz & jigs");
  // Every non-white pixel must be pure red and inside the cell. The count above 100 guards against
  // a run that draws nothing.
  int red = 0;
  for (int y = 0; y < c.Bitmap.Height(); ++y)
    for (int x = 0; x < c.Bitmap.Width(); ++x) {
      const uint32_t pixel = c.Bitmap.Pixel(x, y);
      if (pixel == kWhite) continue;
      ASSERT_EQ(pixel, clRed) << x << ", " << y;
      EXPECT_TRUE(x >= 3 && x < 3 + extent.cx && y >= 4 && y < 4 + extent.cy) << x << ", " << y;
      ++red;
    }
  EXPECT_GT(red, 100);
}

TEST(TextOut, AntialiasedPixelsBlendTheFontColourOverThePixelBelow) {
  const uint32_t font = 0x3264C8, background = 0x1E140A;  // (200, 100, 50) over (10, 20, 30)
  TTextCanvas c(200, 40, 18);
  c.Canvas.Brush().SetColor(background);
  c.Canvas.Font().SetColor(font);
  c.Canvas.TextOut(0, 0, "Smooth ao");
  // Rounds each channel to nearest: (f·a + b·(255 − a) + 127) / 255. For the low channel at a =
  // 128, (200·128 + 10·127 + 127) / 255 = 26997 / 255, which is 105.
  const auto blend = [&](uint32_t a) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
      out |= ((((font >> shift) & 255) * a + ((background >> shift) & 255) * (255 - a) + 127) / 255)
             << shift;
    return out;
  };
  std::vector<uint32_t> blends;
  // All 256 possible coverage levels, so any pixel outside this table means the blend was computed
  // differently.
  for (uint32_t a = 0; a <= 255; ++a) blends.push_back(blend(a));
  int partial = 0;
  for (uint32_t pixel : c.Bitmap.Pixels()) {
    if (pixel == kWhite) continue;  // outside the cell
    ASSERT_NE(std::find(blends.begin(), blends.end(), pixel), blends.end()) << std::hex << pixel;
    // Counts pixels strictly between the two colours; more than 20 shows that antialiasing took
    // place.
    partial += pixel != font && pixel != background;
  }
  EXPECT_GT(partial, 20);
}

TEST(TextOut, UnderlineIsABandOfFreeTypesThickness) {
  const int em = 24;
  TTextCanvas plain(200, 40, em), underlined(200, 40, em);
  // A clear brush means the two pictures differ only where the underline is drawn.
  for (TTextCanvas* c : {&plain, &underlined}) c->Canvas.Brush().SetStyle(bsClear);
  underlined.Canvas.Font().SetStyle({fsUnderline});
  plain.Canvas.TextOut(4, 2, "mm mm");
  underlined.Canvas.TextOut(4, 2, "mm mm");
  TBitmap32 difference(200, 40, kWhite);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (plain.Bitmap.Pixel(x, y) != underlined.Bitmap.Pixel(x, y)) difference.SetPixel(x, y, 0);
  const TRect band = PaintedBounds(difference);
  const TFreeTypeFace face(em);
  EXPECT_EQ(band.Left, 4);
  EXPECT_EQ(band.Right, 4 + plain.Canvas.TextWidth("mm mm"));
  EXPECT_EQ(band.Bottom - band.Top, face.UnderlineThickness());
  // The text's top is at y = 2, so 2 + ascent is the baseline row and the band must start on it or
  // below.
  EXPECT_GE(band.Top, 2 + face.Ascent());  // below the baseline
  for (int y = band.Top; y < band.Bottom; ++y)
    for (int x = band.Left; x < band.Right; ++x) ASSERT_EQ(underlined.Bitmap.Pixel(x, y), clBlack);
}

TEST(TextOut, QuarterTurnSwapsTheCellsSides) {
  TTextCanvas c(100, 200, 16);
  c.Canvas.Brush().SetColor(clBlue);
  c.Canvas.Font().SetColor(clBlue);
  // Orientation is in tenths of a degree, so 900 is a quarter turn.
  c.Canvas.Font().SetOrientation(900);
  const TSize extent = c.Canvas.TextExtent("Rotated");
  c.Canvas.TextOut(30, 150, "Rotated");
  // Counter-clockwise: the baseline runs upwards from (30, 150), the cell's top to the left.
  EXPECT_EQ(PaintedBounds(c.Bitmap), (TRect{30, 150 - extent.cx, 30 + extent.cy, 150}));
  // The pen moves along the turned baseline, here upwards by the text width.
  EXPECT_EQ(c.Canvas.PenPos(), (TPoint{30, 150 - extent.cx}));
}

TEST(TextOut, TurnedOpaqueCellIsThePixelsWhoseCentresItCovers) {
  // Blanks draw no glyph pixels, so the painted pixels are the turned cell alone. The angles
  // leave no pixel centre on an edge.
  for (int orientation : {300, 1200, 2100, 3300}) {
    TTextCanvas c(120, 120, 20);
    c.Canvas.Brush().SetColor(clRed);
    c.Canvas.Font().SetOrientation(orientation);
    const TSize extent = c.Canvas.TextExtent("     ");
    c.Canvas.TextOut(60, 60, "     ");
    // Tenths of a degree to radians; for example, 300 gives π/6.
    const double angle = orientation * std::numbers::pi / 1800;
    // Screen y grows downwards, so a counter-clockwise turn sends the baseline direction to (cos,
    // −sin). Across points from the baseline towards the bottom of the cell.
    const double along[2] = {std::cos(angle), -std::sin(angle)};
    const double across[2] = {std::sin(angle), std::cos(angle)};
    int painted = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const double dx = x + 0.5 - 60, dy = y + 0.5 - 60;
        // u is the distance along the baseline from the origin and v the distance into the cell;
        // both are measured from the pixel's centre.
        const double u = dx * along[0] + dy * along[1], v = dx * across[0] + dy * across[1];
        const bool inside = u > 0 && u < extent.cx && v > 0 && v < extent.cy;
        ASSERT_EQ(c.Bitmap.Pixel(x, y), inside ? clRed : kWhite)
            << orientation << ": " << x << ", " << y;
        painted += inside;
      }
    // Guards against a degenerate cell, since a turned cell of cx by cy covers about that many
    // pixel centres.
    EXPECT_GT(painted, extent.cx * extent.cy / 2) << orientation;
  }
}

TEST(TextOut, TurnedGlyphsAreTheUprightOnesTurned) {
  // A half turn draws each glyph's pixels mirrored through the text origin: compare the upright
  // and the half-turned picture pixel by pixel.
  TTextCanvas upright(120, 60, 20, fqNonAntialiased), turned(120, 60, 20, fqNonAntialiased);
  for (TTextCanvas* c : {&upright, &turned}) c->Canvas.Brush().SetStyle(bsClear);
  turned.Canvas.Font().SetOrientation(1800);
  upright.Canvas.TextOut(10, 10, "HI");
  // Pixel (x, y) mirrors to (119 − x, 59 − y), so pixel edges map by 120 − x and 60 − y: the
  // upright origin (10, 10) becomes (110, 50).
  turned.Canvas.TextOut(110, 50, "HI");
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x)
      ASSERT_EQ(upright.Bitmap.Pixel(x, y), turned.Bitmap.Pixel(119 - x, 59 - y)) << x << ", " << y;
}

TEST(TextOut, CachedGlyphsDrawTheSamePixels) {
  TTextCanvas first(200, 40, 15), again(200, 40, 15);
  first.Canvas.TextOut(1, 1, "Cache me twice");
  // Enough other sizes to push the first one out of the cache, then the same text again.
  TCanvas other;
  other.Font().SetName("DejaVu Sans");
  for (int em = 1; em <= static_cast<int>(detail::MaxSizedFonts) + 1; ++em) {
    other.Font().SetHeight(-em);
    // Measuring alone loads each size; every em from 1 to MaxSizedFonts + 1 is asked for in turn.
    EXPECT_GT(other.TextHeight("x"), 0);
  }
  again.Canvas.TextOut(1, 1, "Cache me twice");
  EXPECT_EQ(first.Bitmap, again.Bitmap);
  // A second draw, now from the cache, must still give identical pixels.
  again.Canvas.TextOut(1, 1, "Cache me twice");
  EXPECT_EQ(first.Bitmap, again.Bitmap);
}

TEST(TextOut, SeparateCanvasesDrawFromSeveralThreads) {
  TTextCanvas expected(150, 30, 14);
  expected.Canvas.TextOut(0, 0, "threads \xE2\x82\xAC 123");
  std::vector<std::unique_ptr<TTextCanvas>> canvases;
  for (int i = 0; i < 4; ++i) canvases.push_back(std::make_unique<TTextCanvas>(150, 30, 14));
  std::vector<std::thread> threads;
  for (auto& c : canvases)
    threads.emplace_back([&c] {
      for (int k = 0; k < 20; ++k) c->Canvas.TextOut(0, 0, "threads \xE2\x82\xAC 123");
    });
  for (std::thread& t : threads) t.join();
  // Each of the four canvases, drawn 20 times over concurrently, must equal the single-threaded
  // picture.
  for (auto& c : canvases) EXPECT_EQ(c->Bitmap, expected.Bitmap);
}

TEST(TextOut, FarOutsideTheIntRangeDrawsNothing) {
  TTextCanvas c(40, 20, 30);
  c.Canvas.Brush().SetColor(clYellow);
  const std::string text(200, 'W');
  // Cases: x + width beyond INT32_MAX, both coordinates near INT32_MIN, and a cell ending exactly
  // at x = 0. None may paint a pixel.
  for (const auto& [x, y] : {std::pair{INT32_MAX - 5, 0}, std::pair{INT32_MIN, INT32_MIN + 1},
                             std::pair{-c.Canvas.TextWidth(text), 0}}) {
    c.Canvas.TextOut(x, y, text);
    EXPECT_EQ(PaintedBounds(c.Bitmap), (TRect{40, 20, 0, 0})) << x;
  }
  // The last case leaves the pen at −width + width = 0.
  EXPECT_EQ(c.Canvas.PenPos(), (TPoint{0, 0}));
  c.Canvas.TextOut(INT32_MAX - 5, 0, text);
  // From INT32_MAX − 5 the pen stops at INT32_MAX instead of wrapping around.
  EXPECT_EQ(c.Canvas.PenPos(), (TPoint{INT32_MAX, 0}));
}

TEST(TextRect, DrawsOnlyInsideItsRectangle) {
  const TRect rect{10, 8, 50, 20};
  TTextCanvas clipped(100, 40, 20), reference(100, 40, 20);
  clipped.Canvas.Brush().SetColor(clYellow);
  // With an opaque brush, TextRect fills only rect and draws only the part of the text inside it.
  clipped.Canvas.TextRect(rect, 4, 4, "Clipped text");
  // The reference: the rectangle filled, then the whole text drawn over it.
  for (int y = rect.Top; y < rect.Bottom; ++y)
    for (int x = rect.Left; x < rect.Right; ++x) reference.Bitmap.SetPixel(x, y, clYellow);
  reference.Canvas.Brush().SetStyle(bsClear);
  reference.Canvas.TextOut(4, 4, "Clipped text");
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      // Inside the rectangle, pixels must match the reference; outside it, nothing may change.
      const bool inside = x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
      ASSERT_EQ(clipped.Bitmap.Pixel(x, y), inside ? reference.Bitmap.Pixel(x, y) : kWhite)
          << x << ", " << y;
    }
}

TEST(TextRect, TheCanvasClipRectangleNarrowsIt) {
  TTextCanvas c(100, 40, 20);
  c.Canvas.Brush().SetColor(clYellow);
  c.Canvas.SetClipRect({0, 0, 30, 12});
  c.Canvas.TextRect({5, 5, 90, 35}, 5, 5, "Narrow");
  // The painted area is the intersection {5, 5, 90, 35} ∩ {0, 0, 30, 12} = {5, 5, 30, 12}. Its
  // being filled exactly also shows the opaque fill reaches the clip edges.
  EXPECT_EQ(PaintedBounds(c.Bitmap), (TRect{5, 5, 30, 12}));
  c.Canvas.TextOut(0, 20, "Outside");
  // The clip rectangle stays in force after TextRect, so text drawn below it changes nothing.
  EXPECT_EQ(PaintedBounds(c.Bitmap), (TRect{5, 5, 30, 12}));
}

TEST(TextOut, IsRecorded) {
  TTextCanvas c(50, 20, 11);
  TCanvasRecorder recorder;
  c.Canvas.TextOut(4, 2, "abc");
  c.Canvas.TextRect({0, 0, 10, 10}, 1, 1, "d");
  // Calls made after the recorder exists appear one line each, in call order, with their
  // arguments.
  EXPECT_EQ(recorder.Text(), "TextOut(4, 2, \"abc\")\nTextRect((0, 0, 10, 10), 1, 1, \"d\")\n");
}

TEST(Fonts, AliasesAndFallbackResolveToTheirFiles) {
  const struct {
    const char* Family;
    bool Bold;
    const char* File;
    bool Installed;
  } cases[] = {{"Arial", false, "/LiberationSans-Regular.ttf", true},
               {"arial", true, "/LiberationSans-Bold.ttf", true},
               {"Times New Roman", false, "/LiberationSerif-Regular.ttf", true},
               {"Courier New", false, "/LiberationMono-Regular.ttf", true},
               {"Tahoma", false, "/DejaVuSans.ttf", true},
               {"MS Sans Serif", true, "/DejaVuSans-Bold.ttf", true},
               {"DejaVu Serif", false, "/DejaVuSerif.ttf", true},
               {"No Such Family 42", false, "/DejaVuSans.ttf", false}};
  for (const auto& c : cases) {
    const detail::TFontFamilyInfo info = detail::FontFamilyInfo(c.Family, c.Bold);
    // Only the file name is compared, because the font directory may differ between machines.
    EXPECT_TRUE(info.File.ends_with(c.File)) << c.Family << ": " << info.File;
    // Lookup ignores case ("arial"), Bold picks the bold file, and an unknown family falls back to
    // DejaVu Sans with Installed false.
    EXPECT_EQ(info.Installed, c.Installed) << c.Family;
    EXPECT_TRUE(info.TrueType) << c.Family;
  }
}

TEST(Screen, ListsTheFamiliesAndTheAliasesSortedOnce) {
  const TStringList& fonts = Screen().Fonts();
  std::vector<std::string> names;
  for (int i = 0; i < fonts.Count(); ++i) names.push_back(fonts.Strings(i));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // On a sorted list, having no equal neighbours means no name appears twice.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  for (const char* family : {"Arial", "Courier New", "DejaVu Sans", "Liberation Serif",
                             "MS Sans Serif", "Tahoma", "Times New Roman"})
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), family)) << family;
  EXPECT_EQ(Screen().PixelsPerInch(), 96);
}

}  // namespace
}  // namespace zeb
