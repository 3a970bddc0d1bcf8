// Pixel tests of the canvas's geometry: every shape is drawn on a small white bitmap and the
// changed pixels are compared with a hand-derived set (ASCII art: '.' untouched, '#' pen, 'o'
// brush) or with an independent per-pixel definition written in the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/detail/raster.h"
#include "platform/graphics.h"
#include "platform/recorder.h"
#include "tests/support/kernel_paths.h"

namespace zeb {
namespace {

// TScene sets the pen to clBlack and the brush to clRed, which are stored as kPenColor and
// kBrushColor in the 0x00BBGGRR layout.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPenColor = 0x000000;
constexpr uint32_t kBrushColor = 0x0000FF;

using TPixelSet = std::set<std::pair<int, int>>;  // (x, y)

// Bitmap is declared before Canvas, so it is built first and the canvas's pointer to it is valid
// from construction on.
struct TScene {
  TBitmap32 Bitmap;
  TCanvas Canvas;

  TScene(int Width, int Height) : Bitmap(Width, Height, kWhite), Canvas(&Bitmap) {
    Canvas.Pen().SetColor(clBlack);
    Canvas.Brush().SetColor(clRed);
  }

  // One text row per bitmap row: '.' white, '#' pen, 'o' brush, '?' anything else.
  std::string Art() const {
    std::string art;
    for (int y = 0; y < Bitmap.Height(); ++y) {
      for (int x = 0; x < Bitmap.Width(); ++x) {
        const uint32_t p = Bitmap.Pixel(x, y);
        // Any colour other than these three, such as the lime pixel in the flood test, shows as
        // '?'.
        art += p == kWhite ? '.' : p == kPenColor ? '#' : p == kBrushColor ? 'o' : '?';
      }
      art += '\n';
    }
    return art;
  }

  size_t Count(uint32_t Color) const {
    // Counts over the raw pixel vector, so the colour must be given as stored (kBrushColor or
    // 0xFF0000), not as a cl constant.
    return static_cast<size_t>(std::count(Bitmap.Pixels().begin(), Bitmap.Pixels().end(), Color));
  }

  // An ordered set of coordinates, so comparisons with expected sets ignore the order in which
  // pixels were drawn.
  TPixelSet Where(uint32_t Color) const {
    TPixelSet set;
    for (int y = 0; y < Bitmap.Height(); ++y)
      for (int x = 0; x < Bitmap.Width(); ++x)
        if (Bitmap.Pixel(x, y) == Color) set.insert({x, y});
    return set;
  }
};

// The art of Width x Height with exactly the listed pixels set to '#'.
std::string ArtOf(int Width, int Height, const TPixelSet& Pen) {
  std::string art;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) art += Pen.count({x, y}) ? '#' : '.';
    art += '\n';
  }
  return art;
}

TEST(CanvasLine, BresenhamOctantsTiesAndExcludedEndPoint) {
  // Offsets along the minor axis are floor(i * minor / major + 1/2): a tie steps at once.
  const struct {
    TPoint From, To;
    TPixelSet Pixels;
  } cases[] = {
      {{2, 2}, {7, 4}, {{2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}}},
      {{7, 4}, {2, 2}, {{7, 4}, {6, 4}, {5, 3}, {4, 3}, {3, 2}}},
      {{5, 1}, {3, 6}, {{5, 1}, {5, 2}, {4, 3}, {4, 4}, {3, 5}}},
      {{3, 6}, {5, 1}, {{3, 6}, {3, 5}, {4, 4}, {4, 3}, {5, 2}}},
      {{1, 5}, {5, 5}, {{1, 5}, {2, 5}, {3, 5}, {4, 5}}},
      {{5, 5}, {1, 5}, {{5, 5}, {4, 5}, {3, 5}, {2, 5}}},
      {{3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}}},
      {{4, 4}, {1, 1}, {{4, 4}, {3, 3}, {2, 2}}},
      {{1, 4}, {4, 1}, {{1, 4}, {2, 3}, {3, 2}}},
      {{0, 6}, {6, 3}, {{0, 6}, {1, 5}, {2, 5}, {3, 4}, {4, 4}, {5, 3}}},  // ties at i = 1, 3, 5
      {{6, 3}, {0, 6}, {{6, 3}, {5, 4}, {4, 4}, {3, 5}, {2, 5}, {1, 6}}},  // the same, reversed
      {{0, 0}, {1, 2}, {{0, 0}, {1, 1}}},                                  // a steep tie
      {{3, 3}, {3, 3}, {}},                                                // nothing at all
  };
  // Worked example for (2, 2)-(7, 4): major 5, minor 2, and the offsets floor(i * 2 / 5 + 1/2) for
  // i = 0..4 are 0, 0, 1, 1, 2, giving rows 2, 2, 3, 3, 4. The end point itself is never drawn, so
  // the zero-length case leaves the bitmap white.
  for (const auto& c : cases) {
    TScene scene(8, 8);
    scene.Canvas.MoveTo(c.From.X, c.From.Y);
    scene.Canvas.LineTo(c.To.X, c.To.Y);
    EXPECT_EQ(scene.Art(), ArtOf(8, 8, c.Pixels))
        << "(" << c.From.X << "," << c.From.Y << ")-(" << c.To.X << "," << c.To.Y << ")";
    // The pen position moves to To even though that pixel stays unpainted.
    EXPECT_EQ(scene.Canvas.PenPos(), c.To);
  }
}

TEST(CanvasLine, PolylineIsALineChainAndPolygonClosesIt) {
  TScene scene(6, 5);
  const TPoint path[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  // Each segment leaves out its end point, but the next segment starts there, so only the last
  // vertex (0, 3) stays white.
  scene.Canvas.Polyline(path);
  EXPECT_EQ(scene.Art(),
            "#####.\n"
            "....#.\n"
            "....#.\n"
            ".####.\n"
            "......\n");
  // White xor: the pixels met again turn back to white, the closing edge's turn black.
  scene.Canvas.Pen().SetColor(clWhite);
  scene.Canvas.Pen().SetMode(pmXor);
  scene.Canvas.Brush().SetStyle(bsClear);
  // Polygon redraws the same three edges and adds the closing edge from (0, 3) towards (0, 0). The
  // clear brush keeps the interior out of the picture, so only the xor of the outlines shows.
  scene.Canvas.Polygon(path);
  EXPECT_EQ(scene.Art(),
            "......\n"
            "#.....\n"
            "#.....\n"
            "#.....\n"
            "......\n");
}

TEST(CanvasLine, WidePensAreRoundCappedStrokes) {
  // Pixels whose centres lie within Width / 2 of the segment; even widths shift the segment
  // half a pixel up and left, so the stroke is Width pixels across.
  const struct {
    TPoint From, To;
    int Width;
    const char* Art;
  } cases[] = {
      {{2, 3},
       {6, 3},
       3,
       "........\n"
       "........\n"
       ".#######\n"
       ".#######\n"
       ".#######\n"
       "........\n"
       "........\n"},
      {{2, 3},
       {6, 3},
       2,
       "........\n"
       "........\n"
       ".######.\n"
       ".######.\n"
       "........\n"
       "........\n"
       "........\n"},
      {{3, 3},
       {3, 3},
       2,
       "........\n"
       "........\n"
       "..##....\n"
       "..##....\n"
       "........\n"
       "........\n"
       "........\n"},
      {{3, 3},
       {3, 3},
       5,
       "........\n"
       "..###...\n"
       ".#####..\n"
       ".#####..\n"
       ".#####..\n"
       "..###...\n"
       "........\n"},
      {{1, 1},
       {5, 5},
       3,  // distance of the centre to the diagonal at most 1.5
       "###.....\n"
       "####....\n"
       "#####...\n"
       ".#####..\n"
       "..#####.\n"
       "...####.\n"
       "....###.\n"},
  };
  // For width 3 from (2, 3) to (6, 3), pixel centres within 1.5 of the segment span rows 2 to 4
  // and, through the caps, columns 1 to 7. Unlike a one-pixel line, the end point is covered. For
  // width 2 the segment moves to (1.5, 2.5)-(5.5, 2.5) with radius 1, which gives rows 2 and 3 and
  // columns 1 to 6.
  for (const auto& c : cases) {
    TScene scene(8, 7);
    scene.Canvas.Pen().SetWidth(c.Width);
    scene.Canvas.MoveTo(c.From.X, c.From.Y);
    scene.Canvas.LineTo(c.To.X, c.To.Y);
    EXPECT_EQ(scene.Art(), c.Art) << "width " << c.Width;
  }
}

TEST(CanvasLine, WideStrokesMatchAPerPixelDistanceTest) {
  // Reference: each pixel on its own, its centre's squared distance to the segment (doubled
  // coordinates, even widths moved half a pixel up and left) against (Width / 2)², in integers.
  std::mt19937 random(11);
  // Coordinates from -6 to 30 on a 24 x 24 scene let segments start and end off the bitmap, so
  // clipped strokes and caps are compared too.
  std::uniform_int_distribution<int> coordinate(-6, 30), width(2, 9);
  for (int trial = 0; trial < 300; ++trial) {
    const TPoint a{coordinate(random), coordinate(random)},
        b{coordinate(random), coordinate(random)};
    const int w = width(random);
    TScene scene(24, 24);
    scene.Canvas.Pen().SetWidth(w);
    scene.Canvas.MoveTo(a.X, a.Y);
    scene.Canvas.LineTo(b.X, b.Y);
    // Doubling every coordinate turns the half-pixel shift of even widths into an integer, and in
    // doubled units the radius Width / 2 becomes Width, hence the comparison with w * w.
    const int64_t shift = w % 2 == 0 ? 1 : 0;
    const int64_t ax = 2 * a.X - shift, ay = 2 * a.Y - shift, dx = 2 * (b.X - a.X),
                  dy = 2 * (b.Y - a.Y);
    TPixelSet expected;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const int64_t px = 2 * x - ax, py = 2 * y - ay, along = px * dx + py * dy,
                      length2 = dx * dx + dy * dy;
        // Off either end, the distance is to the nearer end point (the round cap). In between, it
        // is the cross product squared divided by length2, kept exact by carrying length2 in scale
        // instead of dividing.
        int64_t distance2Scaled, scale = 1;  // squared distance times scale
        if (along <= 0) {
          distance2Scaled = px * px + py * py;
        } else if (along >= length2) {
          distance2Scaled = (px - dx) * (px - dx) + (py - dy) * (py - dy);
        } else {
          const int64_t cross = px * dy - py * dx;
          distance2Scaled = cross * cross;
          scale = length2;
        }
        if (distance2Scaled <= int64_t{w} * w * scale) expected.insert({x, y});
      }
    // ASSERT stops at the first differing trial, and the message gives its segment and width for
    // reproduction.
    ASSERT_EQ(scene.Where(kPenColor), expected)
        << "(" << a.X << "," << a.Y << ")-(" << b.X << "," << b.Y << ") width " << w;
  }
}

TEST(CanvasLine, WideXorPolylinePaintsEachPixelOnce) {
  // White xor white is black; a pixel painted twice (where strokes and caps overlap) would turn
  // white again, so the xor picture equals the copied one.
  const TPoint path[] = {{2, 2}, {9, 2}, {9, 9}, {2, 3}};
  TScene copied(12, 12), xored(12, 12);
  for (TScene* scene : {&copied, &xored}) {
    scene->Canvas.Pen().SetWidth(4);
    scene->Canvas.Pen().SetColor(scene == &xored ? clWhite : clBlack);
    scene->Canvas.Pen().SetMode(scene == &xored ? pmXor : pmCopy);
    scene->Canvas.Polyline(path);
  }
  EXPECT_EQ(xored.Art(), copied.Art());
  // Guards against both pictures being empty, which would make the equality above prove nothing.
  EXPECT_GT(copied.Where(kPenColor).size(), 60u);
}

TEST(CanvasLine, DashPatternsCountPixelsFromTheStart) {
  const struct {
    TPenStyle Style;
    const char* Row;
  } cases[] = {
      {psDash, "##################......##################"},
      {psDot, "###...###...###...###...###...###...###..."},
      {psDashDot, "#########......###......#########......###"},
      {psDashDotDot, "#########...###...###...#########...###..."},
      {psClear, ".........................................."},
      {psInsideFrame, "##########################################"},
  };
  // Patterns count from the line's first pixel: psDash is 18 on and 6 off, psDot 3 on and 3 off,
  // psDashDot 9 on, 6 off, 3 on, 6 off, and psDashDotDot 9 on then three times 3 off, 3 on.
  // psInsideFrame draws a thin line solid.
  for (const auto& c : cases) {
    TScene scene(42, 1);
    scene.Canvas.Pen().SetStyle(c.Style);
    scene.Canvas.MoveTo(0, 0);
    scene.Canvas.LineTo(42, 0);
    EXPECT_EQ(scene.Art(), std::string(c.Row) + "\n") << int{c.Style};
  }
}

TEST(CanvasFigure, RectangleCoversHalfOpenBoxWithSwappedCorners) {
  const char* expected =
      "........\n"
      ".#####..\n"
      ".#ooo#..\n"
      ".#ooo#..\n"
      ".#####..\n"
      "........\n";
  // Whichever corners come first, the box covers columns Left to Right - 1 and rows Top to Bottom
  // - 1. Here that is columns 1 to 5 and rows 1 to 4, with the pen on the border and the brush
  // inside.
  for (const TRect r : {TRect{1, 1, 6, 5}, TRect{6, 5, 1, 1}, TRect{1, 5, 6, 1}}) {
    TScene scene(8, 6);
    scene.Canvas.Rectangle(r);
    EXPECT_EQ(scene.Art(), expected);
  }
  TScene fill(8, 6);
  // FillRect normalises swapped corners as well: {6, 4, 1, 1} fills columns 1 to 5 and rows 1 to 3
  // with the brush.
  fill.Canvas.FillRect({6, 4, 1, 1});
  fill.Canvas.Brush().SetColor(clBlack);
  // FrameRect paints the one-pixel border of the half-open box in the brush colour, now black, and
  // overwrites column 2 of the earlier fill.
  fill.Canvas.FrameRect({0, 0, 3, 6});
  EXPECT_EQ(fill.Art(),
            "###.....\n"
            "#o#ooo..\n"
            "#o#ooo..\n"
            "#o#ooo..\n"
            "#.#.....\n"
            "###.....\n");
}

TEST(CanvasFigure, RectangleWidePenClearPenAndInsideFrame) {
  const struct {
    int Width;
    TPenStyle Style;
    const char* Art;
  } cases[] = {
      {3, psSolid,
       "..........\n"
       ".#######..\n"
       ".#######..\n"
       ".#######..\n"
       ".###o###..\n"
       ".#######..\n"
       ".#######..\n"
       ".#######..\n"
       "..........\n"},
      {2, psInsideFrame,
       "..........\n"
       "..........\n"
       "..#####...\n"
       "..#####...\n"
       "..##o##...\n"
       "..#####...\n"
       "..#####...\n"
       "..........\n"
       "..........\n"},
      {1, psClear,
       "..........\n"
       "..........\n"
       "..ooooo...\n"
       "..ooooo...\n"
       "..ooooo...\n"
       "..ooooo...\n"
       "..ooooo...\n"
       "..........\n"
       "..........\n"},
  };
  // With width 3 the outline of the 2..6 box spreads one pixel outside and one inside, leaving
  // only (4, 4) to the brush. psInsideFrame with width 2 keeps both pixels inside the box. psClear
  // draws no outline, and the brush fills the whole half-open box.
  for (const auto& c : cases) {
    TScene scene(10, 9);
    scene.Canvas.Pen().SetWidth(c.Width);
    scene.Canvas.Pen().SetStyle(c.Style);
    scene.Canvas.Rectangle(2, 2, 7, 7);
    EXPECT_EQ(scene.Art(), c.Art) << c.Width << " " << int{c.Style};
  }
}

TEST(CanvasFigure, EllipsePixelsAndEightConnectedOutline) {
  const struct {
    TRect Box;
    const char* Art;
  } cases[] = {
      {{0, 0, 5, 5},
       ".###....\n"
       "#ooo#...\n"
       "#ooo#...\n"
       "#ooo#...\n"
       ".###....\n"
       "........\n"},
      {{0, 0, 8, 6},
       "..####..\n"
       ".#oooo#.\n"
       "#oooooo#\n"
       "#oooooo#\n"
       ".#oooo#.\n"
       "..####..\n"},
      {{8, 6, 0, 0},
       "..####..\n"
       ".#oooo#.\n"
       "#oooooo#\n"
       "#oooooo#\n"
       ".#oooo#.\n"
       "..####..\n"},
      {{1, 0, 3, 6},  // a thin box keeps its middle columns
       ".##.....\n"
       ".##.....\n"
       ".##.....\n"
       ".##.....\n"
       ".##.....\n"
       ".##.....\n"},
      {{2, 1, 3, 2},
       "........\n"
       "..#.....\n"
       "........\n"
       "........\n"
       "........\n"
       "........\n"},
  };
  // A 5 x 5 box gives a disc whose outline skips the four corners. The swapped {8, 6, 0, 0} box
  // draws the same as {0, 0, 8, 6}, a 2 x 6 box is all outline over its full height, and a 1 x 1
  // box gets its single pixel from the pen.
  for (const auto& c : cases) {
    TScene scene(8, 6);
    scene.Canvas.Ellipse(c.Box);
    EXPECT_EQ(scene.Art(), c.Art) << c.Box.Left << "," << c.Box.Top;
  }
}

// The pixels of the ellipse of a box, as a clear pen leaves them to the brush.
TPixelSet EllipsePixels(int Width, int Height, TRect Box) {
  TScene scene(Width, Height);
  scene.Canvas.Pen().SetStyle(psClear);
  scene.Canvas.Ellipse(Box);
  return scene.Where(kBrushColor);
}

TEST(CanvasFigure, WideEllipseOutlinesAreRingsBetweenTwoEllipses) {
  // Width 3 reaches 1 pixel outside the box and 2 inside; psInsideFrame keeps all 3 inside.
  const struct {
    TPenStyle Style;
    int Outside;
  } cases[] = {{psSolid, 1}, {psInsideFrame, 0}};
  for (const auto& c : cases) {
    TScene scene(24, 20);
    scene.Canvas.Pen().SetWidth(3);
    scene.Canvas.Pen().SetStyle(c.Style);
    scene.Canvas.Ellipse(3, 2, 21, 17);
    // Worked example for psSolid: out = 1 and in = 2, so the pen ring is the ellipse of (2, 1, 22,
    // 18) minus that of (5, 4, 19, 15), and the brush fills exactly the inner ellipse.
    const int out = c.Outside, in = 3 - c.Outside;
    const TPixelSet outer = EllipsePixels(24, 20, {3 - out, 2 - out, 21 + out, 17 + out});
    const TPixelSet inner = EllipsePixels(24, 20, {3 + in, 2 + in, 21 - in, 17 - in});
    TPixelSet ring;
    // set_difference needs sorted ranges, and std::set iterates in (x, y) order, so ring is outer
    // minus inner.
    std::set_difference(outer.begin(), outer.end(), inner.begin(), inner.end(),
                        std::inserter(ring, ring.end()));
    EXPECT_EQ(scene.Where(kPenColor), ring) << int{c.Style};
    EXPECT_EQ(scene.Where(kBrushColor), inner) << int{c.Style};
  }
}

// The pixels of the 9 x 9 circle's outline and interior, drawn by Ellipse.
struct TCircle {
  TPixelSet Outline, Interior;
  // Drawn once with Ellipse, so that the arc, pie and chord tests can compare their pixels with
  // subsets of the same outline and interior.
  TCircle() {
    TScene scene(9, 9);
    scene.Canvas.Ellipse(0, 0, 9, 9);
    Outline = scene.Where(kPenColor);
    Interior = scene.Where(kBrushColor);
  }
};

TPixelSet AllPixels(int Width, int Height) {
  TPixelSet all;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) all.insert({x, y});
  return all;
}

// Keeps the pixels for which keep(x, y) holds, so an expected set can be written as a predicate
// over coordinates.
template <class Keep>
TPixelSet Filtered(const TPixelSet& Set, Keep keep) {
  TPixelSet out;
  for (const auto& p : Set)
    if (keep(p.first, p.second)) out.insert(p);
  return out;
}

TEST(CanvasFigure, ArcsRunCounterClockwiseInEveryQuadrantAndAcrossZero) {
  const TCircle circle;
  // Pins the 24-pixel outline that every subset check below relies on.
  ASSERT_EQ(circle.Outline.size(), 24u);
  // The centre pixel is (4, 4); the radials point at the rightmost, top, leftmost and bottom
  // pixels.
  const TPoint right{8, 4}, top{4, 0}, left{0, 4}, bottom{4, 8};
  using TKeep = bool (*)(int, int);
  const struct {
    TPoint From, To;
    TKeep Keep;
  } cases[] = {
      {right, top, [](int x, int y) { return x >= 4 && y <= 4; }},
      {top, left, [](int x, int y) { return x <= 4 && y <= 4; }},
      {left, bottom, [](int x, int y) { return x <= 4 && y >= 4; }},
      {bottom, right, [](int x, int y) { return x >= 4 && y >= 4; }},
      {bottom, top, [](int x, int) { return x >= 4; }},  // across 0 degrees
      {right, right, [](int, int) { return true; }},     // equal radials: whole
  };
  // Each arc must cover exactly the outline pixels of its quadrants, including the radials' own
  // row and column. From bottom to top, counter-clockwise crosses 0 degrees and so takes the right
  // half, and equal radials give the whole outline. The second check confirms that only pen and
  // white pixels exist, so arcs never fill.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    TScene scene(9, 9);
    scene.Canvas.Arc(0, 0, 9, 9, c.From.X, c.From.Y, c.To.X, c.To.Y);
    EXPECT_EQ(scene.Where(kPenColor), Filtered(circle.Outline, c.Keep)) << "case " << i;
    EXPECT_EQ(scene.Where(kPenColor).size() + scene.Where(kWhite).size(), 81u);
  }
}

TEST(CanvasFigure, PieAndChordCloseTheirFigures) {
  const TCircle circle;
  TPixelSet radii;
  // The pie's two radii: the centre row from (4, 4) to the right edge, and the centre column from
  // the top edge down to (4, 4).
  for (int i = 4; i <= 8; ++i) radii.insert({i, 4});
  for (int i = 0; i <= 4; ++i) radii.insert({4, i});
  const auto quadrant = [](int x, int y) { return x >= 4 && y <= 4; };

  TScene pie(9, 9);
  // Radials (9, 4) and (4, 0) point right and up, so the pie is the top-right quarter. Because the
  // radii take column 4 and row 4, the brush fills only interior pixels with x >= 5 and y <= 3.
  pie.Canvas.Pie(0, 0, 9, 9, 9, 4, 4, 0);
  TPixelSet pen = Filtered(circle.Outline, quadrant);
  pen.insert(radii.begin(), radii.end());
  EXPECT_EQ(pie.Where(kPenColor), pen);
  EXPECT_EQ(pie.Where(kBrushColor),
            Filtered(circle.Interior, [](int x, int y) { return x >= 5 && y <= 3; }));

  TScene chord(9, 9);
  // The chord closes the same arc with the straight line from (4, 0) to (8, 4), on which x - y =
  // 4, and the brush fills only the interior pixels strictly beyond that line.
  chord.Canvas.Chord(0, 0, 9, 9, 9, 4, 4, 0);
  TPixelSet chordPen = Filtered(circle.Outline, quadrant);
  for (int i = 0; i <= 4; ++i) chordPen.insert({4 + i, i});
  EXPECT_EQ(chord.Where(kPenColor), chordPen);
  EXPECT_EQ(chord.Where(kBrushColor),
            Filtered(circle.Interior, [](int x, int y) { return x - y > 4; }));
}

TEST(CanvasFigure, FiguresPaintEveryPixelOnce) {
  // White xor white is black, so a pixel painted twice (fill under the outline, radii over the
  // arc) turns white again: the xor picture must equal the copied one.
  using TDraw = void (*)(TCanvas&);
  const TDraw figures[] = {
      [](TCanvas& c) { c.Pie(2, 3, 27, 22, 25, 20, 3, 4); },
      [](TCanvas& c) { c.Pie(2, 3, 27, 22, 3, 4, 25, 20); },
      [](TCanvas& c) { c.Chord(2, 3, 27, 22, 25, 5, 4, 18); },
      [](TCanvas& c) { c.Arc(2, 3, 27, 22, 25, 5, 4, 18); },
      [](TCanvas& c) { c.Ellipse(2, 3, 27, 22); },
      [](TCanvas& c) { c.Rectangle(2, 3, 27, 22); },
  };
  // Widths 1, 3 and 4 cover thin, odd wide and even wide outlines. The two pies swap their radials
  // and so draw complementary slices.
  for (int width : {1, 3, 4})
    for (size_t i = 0; i < std::size(figures); ++i) {
      TScene copied(30, 26), xored(30, 26);
      for (TScene* scene : {&copied, &xored}) {
        const bool xor_ = scene == &xored;
        scene->Canvas.Pen().SetWidth(width);
        scene->Canvas.Pen().SetColor(xor_ ? clWhite : clBlack);
        // The xor scene's fill goes through the same xor, so an interior pixel that the outline
        // also covers would be hit twice and show up white.
        scene->Canvas.Brush().SetColor(xor_ ? clWhite : clBlack);
        scene->Canvas.Pen().SetMode(xor_ ? pmXor : pmCopy);
        figures[i](scene->Canvas);
      }
      EXPECT_EQ(xored.Art(), copied.Art()) << "figure " << i << " width " << width;
      // Ensures that each figure actually painted something, so the equality is not trivially met.
      EXPECT_GT(copied.Count(kPenColor), 20u);
    }
}

TEST(CanvasFigure, PolygonAlternateFillOfASelfIntersectingStar) {
  const TPoint star[] = {{25, 3}, {38, 42}, {5, 17}, {45, 17}, {12, 42}};
  TScene scene(50, 50);
  scene.Canvas.Pen().SetStyle(psClear);
  scene.Canvas.Polygon(star);
  // Reference: count the edges the ray from each pixel centre (x + 1/2, y + 1/2) to the right
  // crosses, exactly in integers; odd is inside.
  TPixelSet inside;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) {
      int crossings = 0;
      for (size_t i = 0; i < 5; ++i) {
        TPoint a = star[i], b = star[(i + 1) % 5];
        if (a.Y > b.Y) std::swap(a, b);
        // Rows are half-open in y: an edge counts for rows a.Y to b.Y - 1, so a vertex shared by
        // two edges is counted once and horizontal edges are never counted.
        if (y < a.Y || y >= b.Y) continue;
        // side is twice the horizontal distance from the pixel centre to the edge at height y +
        // 1/2, multiplied by the edge height b.Y - a.Y, which is positive after the swap. A
        // positive value puts the edge right of the centre, so the ray crosses it.
        const int64_t side =
            int64_t{2 * a.X - 2 * x - 1} * (b.Y - a.Y) + int64_t{2 * y + 1 - 2 * a.Y} * (b.X - a.X);
        if (side > 0) ++crossings;
      }
      if (crossings % 2) inside.insert({x, y});
    }
  EXPECT_EQ(scene.Where(kBrushColor), inside);
  EXPECT_EQ(scene.Bitmap.Pixel(25, 25), kWhite);  // the pentagon in the middle stays open
  EXPECT_EQ(scene.Bitmap.Pixel(25, 8), kBrushColor);

  TScene square(6, 6);  // a polygon along a rectangle's corners fills the rectangle's pixels
  square.Canvas.Pen().SetStyle(psClear);
  const TPoint corners[] = {{1, 1}, {4, 1}, {4, 5}, {1, 5}};
  square.Canvas.Polygon(corners);
  TScene box(6, 6);
  box.Canvas.FillRect({1, 1, 4, 5});
  // By the half-open rule, the polygon through (1, 1) and (4, 5) fills columns 1 to 3 and rows 1
  // to 4, the same pixels as FillRect of that box.
  EXPECT_EQ(square.Art(), box.Art());
}

TEST(CanvasPaint, PenModesCombineEveryBit) {
  const uint32_t P = 0x0055AA0F, D = 0x00F0CC33, M = 0x00FFFFFF;
  // Indexed by the mode's value, one entry per mode from pmBlack to pmNotXor: every boolean
  // combination of pen P and destination D, masked to 24 bits wherever a NOT would set the high
  // byte.
  const uint32_t expected[16] = {0,
                                 M,
                                 D,
                                 ~D & M,
                                 P,
                                 ~P & M,
                                 (P | ~D) & M,
                                 P & ~D & M,
                                 (~P | D) & M,
                                 ~P & D & M,
                                 P | D,
                                 ~(P | D) & M,
                                 P & D,
                                 ~(P & D) & M,
                                 P ^ D,
                                 ~(P ^ D) & M};
  for (int mode = pmBlack; mode <= pmNotXor; ++mode) {
    TScene scene(3, 3);
    // Replaces the bitmap's contents in place; the canvas still points at the same TBitmap32
    // object, which now holds D everywhere.
    scene.Bitmap = TBitmap32(3, 3, D);
    scene.Canvas.Pen().SetColor(P);
    scene.Canvas.Pen().SetMode(static_cast<TPenMode>(mode));
    scene.Canvas.MoveTo(0, 1);
    scene.Canvas.LineTo(3, 1);
    scene.Canvas.Brush().SetColor(P);
    // A box one row high is all border, so the pen mode applies to the whole of row 0, while row 2
    // must keep D.
    scene.Canvas.Rectangle(0, 0, 3, 1);  // an outline only, one row high
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(scene.Bitmap.Pixel(x, 1), expected[mode]) << "mode " << mode;
      EXPECT_EQ(scene.Bitmap.Pixel(x, 0), expected[mode]) << "mode " << mode;
      EXPECT_EQ(scene.Bitmap.Pixel(x, 2), D);
    }
    scene.Canvas.FillRect({0, 2, 3, 3});  // FillRect ignores the pen mode
    EXPECT_EQ(scene.Bitmap.Pixel(1, 2), P);
  }
}

// Parameterised over detail::raster_kernels::FillPaths by the instantiation macro below, so the
// same spans are checked on each fill path.
class CanvasFillPathTest : public test_support::TKernelPathTest<detail::raster_kernels::FillPaths> {
};

TEST_P(CanvasFillPathTest, SpansOfEveryLengthAndAlignment) {
  // Starts 0 to 8 with lengths 0 to 80 cover many alignments and remainders, including the empty
  // span, which must leave the row white.
  for (int start = 0; start < 9; ++start)
    for (int length = 0; length <= 80; ++length) {
      TScene scene(100, 1);
      scene.Canvas.FillRect({start, 0, start + length, 1});
      for (int x = 0; x < 100; ++x)
        ASSERT_EQ(scene.Bitmap.Pixel(x, 0), x >= start && x < start + length ? kBrushColor : kWhite)
            << start << " " << length << " " << x;
    }
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(CanvasFillPathTest, detail::raster_kernels::FillPaths);

TEST(CanvasPaint, HatchedBrushPaintsItsPatternOverThePixels) {
  TScene scene(16, 16);
  scene.Canvas.Brush().SetStyle(bsCross);
  scene.Canvas.FillRect({0, 0, 16, 16});
  scene.Canvas.Brush().SetStyle(bsFDiagonal);
  scene.Canvas.Brush().SetColor(clBlack);
  scene.Canvas.FillRect({0, 0, 16, 16});
  // After a red cross hatch and a black forward diagonal on top of it, a pixel with (x - y) % 8 ==
  // 0 is black, otherwise one on a column or row divisible by 8 is red, and every other pixel is
  // still white, because hatches leave the gaps between their lines untouched.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t want = (x - y) % 8 == 0           ? kPenColor
                            : x % 8 == 0 || y % 8 == 0 ? kBrushColor
                                                       : kWhite;
      EXPECT_EQ(scene.Bitmap.Pixel(x, y), want) << x << "," << y;
    }
  TScene clear(4, 4);
  clear.Canvas.Brush().SetStyle(bsClear);
  clear.Canvas.FillRect({0, 0, 4, 4});
  // With a clear brush, the ellipse paints only its outline and leaves its inside white.
  clear.Canvas.Ellipse(0, 0, 4, 4);
  EXPECT_TRUE(clear.Where(kBrushColor).empty());
  EXPECT_EQ(clear.Where(kPenColor).size(), 8u);  // 12 pixels, 4 of them inside
}

TEST(CanvasPaint, CopyModesCombineSourceAndDestination) {
  const uint32_t S = 0x0055AA0F, D = 0x00F0CC33, M = 0x00FFFFFF;
  // Indexed by copy mode from cmSrcCopy to cmNotSrcCopy: copy, AND, OR, XOR, inverted destination
  // and inverted source, with the inversions masked to 24 bits.
  const uint32_t expected[6] = {S, S & D, S | D, S ^ D, ~D & M, ~S & M};
  TBitmap32 sourceBits(2, 2, S);
  TCanvas source(&sourceBits);
  for (int mode = cmSrcCopy; mode <= cmNotSrcCopy; ++mode) {
    TBitmap32 bits(4, 4, D);
    TCanvas canvas(&bits);
    canvas.SetCopyMode(static_cast<TCopyMode>(mode));
    // The 2 x 2 source lands unscaled on pixels (1, 1) to (2, 2). Pixel (3, 3) lies outside the
    // half-open destination and keeps D.
    canvas.CopyRect({1, 1, 3, 3}, source, {0, 0, 2, 2});
    EXPECT_EQ(bits.Pixel(1, 1), expected[mode]) << mode;
    EXPECT_EQ(bits.Pixel(2, 2), expected[mode]) << mode;
    EXPECT_EQ(bits.Pixel(3, 3), D);
  }
}

TEST(CanvasCopy, CopyRectScalesMirrorsAndCopiesOverlapsAsThroughABuffer) {
  TBitmap32 bits(8, 1);
  for (int x = 0; x < 8; ++x) bits.SetPixel(x, 0, static_cast<uint32_t>(x + 1));
  TCanvas canvas(&bits);
  // Source [0, 6) and destination [2, 8) overlap on the same bitmap. Copying as if through a
  // buffer gives 1, 2, 1, 2, 3, 4, 5, 6, whereas a left-to-right copy in place would keep
  // repeating 1, 2.
  canvas.CopyRect({2, 0, 8, 1}, canvas, {0, 0, 6, 1});  // overlapping, to the right
  const uint32_t shifted[8] = {1, 2, 1, 2, 3, 4, 5, 6};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(bits.Pixel(x, 0), shifted[x]) << x;

  TBitmap32 small(2, 1);
  small.SetPixel(0, 0, 10);
  small.SetPixel(1, 0, 20);
  TCanvas from(&small);
  canvas.CopyRect({0, 0, 4, 1}, from, {0, 0, 2, 1});  // doubled: each source pixel twice
  canvas.CopyRect({8, 0, 4, 1}, from, {0, 0, 2, 1});  // mirrored into [4, 8)
  const uint32_t scaled[8] = {10, 10, 20, 20, 20, 20, 10, 10};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(bits.Pixel(x, 0), scaled[x]) << x;
}

TEST(CanvasCopy, StretchAreaAverageIsTheExactWeightedMeanRoundedHalfToEven) {
  // Draw and StretchDraw reach this routine with the whole picture as the source.
  const struct {
    std::vector<uint32_t> Source;  // one row
    TRect Dest;
    TStretchQuality Quality;
    std::vector<uint32_t> Expected;
  } cases[] = {
      // 3 -> 2: the first pixel covers source 0 and half of source 1: (2 s0 + s1) / 3.
      {{0x000000, 0xFF03FF, 0x060000}, {0, 0, 2, 1}, sqAreaAverage, {0x550155, 0x590155}},
      // 2 -> 1: channel means 1.5, 1 and 0.5 round to 2, 1 and 0.
      {{0x000000, 0x010203}, {0, 0, 1, 1}, sqAreaAverage, {0x000102}},
      {{0x000001, 0x000004}, {0, 0, 1, 1}, sqAreaAverage, {0x000002}},  // 2.5 -> 2
      {{0x000001, 0x000006}, {0, 0, 1, 1}, sqAreaAverage, {0x000004}},  // 3.5 -> 4
      {{0x123456}, {0, 0, 3, 1}, sqAreaAverage, {0x123456, 0x123456, 0x123456}},
      {{0x000000, 0xFF03FF, 0x060000}, {2, 0, 0, 1}, sqAreaAverage, {0x590155, 0x550155}},
      {{1, 2, 3}, {0, 0, 2, 1}, sqNearest, {1, 3}},
      {{1, 2}, {0, 0, 3, 1}, sqNearest, {1, 2, 2}},
  };
  // Worked example for the second pixel of the 3 -> 2 case, (s1 + 2 s2) / 3 per channel: low (255
  // + 0) / 3 = 0x55, middle 3 / 3 = 1, high (255 + 12) / 3 = 89 = 0x59, giving 0x590155. sqNearest
  // picks whole source pixels instead: 3 -> 2 keeps the first and last, and 2 -> 3 repeats the
  // second.
  for (const auto& c : cases) {
    TBitmap32 source(static_cast<int>(c.Source.size()), 1);
    for (size_t x = 0; x < c.Source.size(); ++x)
      source.SetPixel(static_cast<int>(x), 0, c.Source[x]);
    TBitmap32 dest(static_cast<int>(c.Expected.size()), 1, kWhite);
    // Called directly with the whole source row and cmSrcCopy, so each stored pixel is the
    // computed average itself.
    detail::StretchPixels(detail::RasterTarget(&dest, nullptr), c.Dest, source,
                          {0, 0, source.Width(), 1}, c.Quality, cmSrcCopy);
    for (size_t x = 0; x < c.Expected.size(); ++x)
      EXPECT_EQ(dest.Pixel(static_cast<int>(x), 0), c.Expected[x]) << x;
  }
  // Two dimensions: a 4 x 4 checkerboard of black and white averages to 127.5 -> 128.
  TBitmap32 board(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) board.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFF : 0);
  TBitmap32 grey(1, 1);
  detail::StretchPixels(detail::RasterTarget(&grey, nullptr), {0, 0, 1, 1}, board, {0, 0, 4, 4},
                        sqAreaAverage, cmSrcCopy);
  EXPECT_EQ(grey.Pixel(0, 0), 0x808080u);
}

TEST(CanvasFlood, SurfaceAndBorderFills) {
  TScene scene(8, 6);
  scene.Canvas.Brush().SetStyle(bsClear);
  scene.Canvas.Rectangle(1, 1, 6, 5);
  // The lime pixel is neither white nor black, so the surface fill goes around it and Art shows it
  // as '?'.
  scene.Canvas.SetPixels(3, 2, clLime);
  scene.Canvas.Brush().SetColor(clRed);
  scene.Canvas.FloodFill(2, 2, clWhite, fsSurface);  // the white inside, around the green pixel
  EXPECT_EQ(scene.Art(),
            "........\n"
            ".#####..\n"
            ".#o?o#..\n"
            ".#ooo#..\n"
            ".#####..\n"
            "........\n");
  scene.Canvas.Brush().SetColor(clBlue);
  scene.Canvas.FloodFill(0, 0, clBlack, fsBorder);  // everything outside the black frame
  EXPECT_EQ(scene.Count(0xFF0000), 48u - 20u);      // all but the 5 x 4 box
  EXPECT_EQ(scene.Bitmap.Pixel(3, 2), 0x00FF00u);
  scene.Canvas.FloodFill(3, 3, clBlack, fsSurface);  // not the colour at the seed: nothing
  EXPECT_EQ(scene.Bitmap.Pixel(3, 3), kBrushColor);
}

TEST(CanvasFlood, LargeWindingAreaNeedsNoRecursion) {
  // A comb of walls with alternating gaps makes the area one long path through the bitmap.
  const int size = 1200;
  TScene scene(size, size);
  // Walls sit on odd columns. Where x % 4 == 1 a wall covers rows 0 to size - 2 and leaves the
  // bottom row open; otherwise it covers rows 1 to size - 1 and leaves the top row open, because
  // LineTo excludes its end point.
  for (int x = 1; x < size; x += 2) {
    scene.Canvas.MoveTo(x, x % 4 == 1 ? 0 : 1);
    scene.Canvas.LineTo(x, x % 4 == 1 ? size - 1 : size);
  }
  const size_t walls = scene.Count(kPenColor);
  scene.Canvas.FloodFill(0, 0, clWhite, fsSurface);
  // Every non-wall pixel must be reached along the single winding path, which runs through about
  // 720,000 white pixels.
  EXPECT_EQ(scene.Count(kBrushColor), static_cast<size_t>(size) * size - walls);
  EXPECT_EQ(scene.Count(kWhite), 0u);
}

TEST(CanvasClip, ClipRectAndFarCoordinates) {
  TScene scene(10, 10);
  scene.Canvas.SetClipRect({2, 3, 20, 6});
  // The clip rectangle is intersected with the bitmap, so {2, 3, 20, 6} becomes {2, 3, 10, 6}, and
  // the oversized fill paints only 8 x 3 pixels.
  EXPECT_EQ(scene.Canvas.ClipRect(), (TRect{2, 3, 10, 6}));
  scene.Canvas.FillRect({-5, -5, 50, 50});
  EXPECT_EQ(scene.Where(kBrushColor).size(), 8u * 3u);
  scene.Canvas.ResetClipRect();
  EXPECT_EQ(scene.Canvas.ClipRect(), (TRect{0, 0, 10, 10}));

  // Differences between coordinates near plus and minus one billion, or between INT_MIN and
  // INT_MAX, do not fit in an int, so the expected pixels hold only if drawing avoids int
  // overflow.
  const int far = 1000000000;
  const struct {
    const char* Name;
    void (*Draw)(TCanvas&);
    std::vector<std::pair<int, int>> Pen;  // the pen pixels expected, in any order
    size_t Brush;
  } cases[] = {
      {"diagonal",
       [](TCanvas& c) {
         c.MoveTo(-far, -far);
         c.LineTo(far, far);
       },
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}},
       0},
      {"extremes",
       [](TCanvas& c) {
         c.MoveTo(INT_MIN, INT_MIN);
         c.LineTo(INT_MAX, INT_MAX);
       },
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}},
       0},
      // dx = 2e9, dy = 1: the tie falls exactly at x = 0, which steps to row 4.
      {"tie at 0",
       [](TCanvas& c) {
         c.MoveTo(-far, 3);
         c.LineTo(far, 4);
       },
       {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}},
       0},
      {"wide",
       [](TCanvas& c) {
         c.Pen().SetWidth(3);
         c.MoveTo(-far, 5);
         c.LineTo(far, 5);
       },
       {},
       0},
      {"rectangle", [](TCanvas& c) { c.Rectangle(-far, -far, far, far); }, {}, 100},
      {"ellipse", [](TCanvas& c) { c.Ellipse(-far, -far, far, far); }, {}, 100},
      {"pie", [](TCanvas& c) { c.Pie(-far, -far, far, far, 0, far, far, 0); }, {}, 81},
      {"polygon",
       [](TCanvas& c) {
         const TPoint p[] = {{-far, -far}, {far, -far}, {INT_MAX, INT_MAX}, {INT_MIN, far}};
         c.Polygon(p);
       },
       {},
       100},
      {"outside", [](TCanvas& c) { c.Ellipse(far, far, far + 10, far + 10); }, {}, 0},
  };
  for (const auto& c : cases) {
    TScene s(10, 10);
    c.Draw(s.Canvas);
    if (std::string(c.Name) == "wide") {
      // An odd width is not shifted, so the width-3 stroke along row 5 covers rows 4 to 6 in all
      // 10 columns.
      EXPECT_EQ(s.Where(kPenColor).size(), 30u);
      EXPECT_EQ(s.Bitmap.Pixel(0, 4), kPenColor);
      EXPECT_EQ(s.Bitmap.Pixel(9, 6), kPenColor);
      continue;
    }
    if (std::string(c.Name) == "pie") {  // the bottom-right quarter: radii along row and column 0
      EXPECT_EQ(s.Where(kPenColor),
                Filtered(AllPixels(10, 10), [](int x, int y) { return x == 0 || y == 0; }));
      EXPECT_EQ(s.Where(kBrushColor).size(), c.Brush);
      continue;
    }
    EXPECT_EQ(s.Where(kPenColor), TPixelSet(c.Pen.begin(), c.Pen.end())) << c.Name;
    EXPECT_EQ(s.Where(kBrushColor).size(), c.Brush) << c.Name;
  }
}

TEST(CanvasPixels, PixelsScanLineAndNoTarget) {
  TScene scene(4, 3);
  scene.Canvas.SetPixels(1, 2, clBtnFace);
  EXPECT_EQ(scene.Canvas.Pixels(1, 2), ColorToRGB(clBtnFace));
  scene.Canvas.SetPixels(4, 0, clBlack);  // outside: not written
  EXPECT_EQ(scene.Canvas.Pixels(4, 0), clBlack);
  // Reads outside the bitmap return clBlack, just like reads of the unwritten (4, 0).
  EXPECT_EQ(scene.Canvas.Pixels(-1, 0), clBlack);
  ASSERT_NE(scene.Canvas.ScanLine(2), nullptr);
  EXPECT_EQ(scene.Canvas.ScanLine(2)[1], ColorToRGB(clBtnFace));
  // ScanLine gives a row pointer only for rows 0 to Height - 1 and null beyond them.
  EXPECT_EQ(scene.Canvas.ScanLine(3), nullptr);
  scene.Canvas.Pen().SetColor(clHighlight);  // system colours are stored resolved
  scene.Canvas.MoveTo(0, 0);
  scene.Canvas.LineTo(4, 0);
  EXPECT_EQ(scene.Bitmap.Pixel(3, 0), ColorToRGB(clHighlight));

  // A canvas without a bitmap accepts every call and tracks only the pen position; reads give
  // clBlack and no scan line.
  TCanvas detached;
  detached.MoveTo(0, 0);
  detached.LineTo(5, 5);
  detached.Ellipse(0, 0, 5, 5);
  detached.FloodFill(0, 0, clWhite, fsSurface);
  detached.SetPixels(0, 0, clRed);
  EXPECT_EQ(detached.Pixels(0, 0), clBlack);
  EXPECT_EQ(detached.ScanLine(0), nullptr);
  EXPECT_EQ(detached.PenPos(), (TPoint{5, 5}));
  scene.Canvas.CopyRect({0, 0, 2, 2}, detached, {0, 0, 2, 2});  // a source without pixels
  EXPECT_EQ(scene.Canvas.Pixels(0, 1), kWhite);
}

TEST(CanvasRecorder, CallsAreRecordedWithResolvedPenAndBrush) {
  TScene scene(8, 8);
  // Nothing links the recorder to scene.Canvas, yet the calls made on it appear in the record,
  // each tagged with the canvas it was made on.
  TCanvasRecorder recorder;
  scene.Canvas.Pen().SetColor(clBtnShadow);
  scene.Canvas.Pen().SetWidth(2);
  scene.Canvas.Brush().SetStyle(bsCross);
  scene.Canvas.MoveTo(1, 2);
  scene.Canvas.LineTo(3, 4);
  const TPoint points[] = {{0, 0}, {5, 1}, {2, 6}};
  scene.Canvas.Polygon(points);
  scene.Canvas.FillRect({0, 0, 2, 2});
  scene.Canvas.FloodFill(7, 7, clRed, fsBorder);
  scene.Canvas.Arc(0, 0, 8, 8, 8, 4, 4, 0);
  EXPECT_EQ(recorder.Text(),
            "MoveTo(1, 2)\n"
            "LineTo(3, 4)\n"
            "Polygon([(0, 0), (5, 1), (2, 6)])\n"
            "FillRect((0, 0, 2, 2))\n"
            "FloodFill(7, 7, clRed, 1)\n"
            "Arc(0, 0, 8, 8, 8, 4, 4, 0)\n");
  const std::vector<TCanvasCall> calls = recorder.Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[1].Canvas, &scene.Canvas);
  // The pen is recorded as it was at the call, with clBtnShadow resolved to RGB and width 2.
  EXPECT_EQ(calls[1].Pen, (TRecordedPen{ColorToRGB(clBtnShadow), 2, psSolid, pmCopy}));
  // The brush colour is TScene's clRed, stored as its RGB value, together with the bsCross style
  // set before the polygon.
  EXPECT_EQ(calls[3].Brush, (TRecordedBrush{ColorToRGB(clRed), bsCross}));
}

}  // namespace
}  // namespace zeb
