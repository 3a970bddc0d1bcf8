// The drawing helpers: frames and marks through the canvas recorder and their pixels, marks as
// bitmaps, printing a bitmap and screen-scaled font sizes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/zebbase.h"
#include "platform/recorder.h"

namespace zeb {
namespace {

constexpr TColor kHighlight = 0x0000F1, kLight = 0x0000F2, kShadow = 0x0000F3,
                 kDarkShadow = 0x0000F4, kFrame = 0x0000F5;

// The calls as "Method(arguments) pen" lines, the pen colour spelled as ColorToString does.
std::vector<std::string> CallsWithPen(const TCanvasRecorder& Recorder) {
  // The recorder is created after the canvas but before DrawFrame, so the calls it returns are
  // those of the frame alone, each with the pen colour that drew it.
  std::vector<std::string> calls;
  for (const TCanvasCall& call : Recorder.Calls())
    calls.push_back(call.ToString() + " " + ColorToString(call.Pen.Color));
  return calls;
}

// Every frame is drawn on the same white 20 x 20 bitmap with the rectangle Left 2, Top 3, Right
// 12, Bottom 13, so all styles can be compared against one expected geometry.
std::vector<std::string> FrameCalls(uint8_t Style) {
  TBitmap32 pixels(20, 20, clWhite);
  TCanvas canvas(&pixels);
  TCanvasRecorder recorder;
  DrawFrame(canvas, Style, 2, 3, 12, 13, kHighlight, kLight, kShadow, kDarkShadow, kFrame);
  return CallsWithPen(recorder);
}

// The twelve calls of a 3-D frame on (2, 3, 12, 13) in the colours A, B, C, D.
std::vector<std::string> Frame3DCalls(TColor A, TColor B, TColor C, TColor D) {
  // Appends the colour suffix to each call of one polyline, so each of the four L-shapes below is
  // written once with a single colour.
  const auto with = [](TColor Color, std::vector<std::string> Calls) {
    for (std::string& call : Calls) call += " " + ColorToString(Color);
    return Calls;
  };
  std::vector<std::string> calls;
  // The outer top-left line runs from the bottom-left corner up and then right to x 13, one past
  // Right; the outer bottom-right line runs down and back left to x 1, one before Left. The inner
  // pair repeats this inset by one pixel, e.g. (3, 12) up to (3, 4).
  for (const auto& part : {with(A, {"MoveTo(2, 13)", "LineTo(2, 3)", "LineTo(13, 3)"}),
                           with(B, {"MoveTo(12, 4)", "LineTo(12, 13)", "LineTo(1, 13)"}),
                           with(C, {"MoveTo(3, 12)", "LineTo(3, 4)", "LineTo(12, 4)"}),
                           with(D, {"MoveTo(11, 5)", "LineTo(11, 12)", "LineTo(2, 12)"})})
    calls.insert(calls.end(), part.begin(), part.end());
  return calls;
}

TEST(DrawFrame, EveryStyleDrawsItsOutlines) {
  // The four 3-D styles share one geometry and differ only in which colour goes to which L-shape;
  // lowered puts the shadow on the outer top-left and the highlight on the outer bottom-right.
  EXPECT_EQ(FrameCalls(fsLowered), Frame3DCalls(kShadow, kHighlight, kDarkShadow, kLight));
  EXPECT_EQ(FrameCalls(fsRaised), Frame3DCalls(kHighlight, kDarkShadow, kLight, kShadow));
  EXPECT_EQ(FrameCalls(fsEmbossed), Frame3DCalls(kHighlight, kShadow, kShadow, kHighlight));
  EXPECT_EQ(FrameCalls(fsEngraved), Frame3DCalls(kShadow, kHighlight, kHighlight, kShadow));
  EXPECT_EQ(FrameCalls(0x80 | fsRaised), FrameCalls(fsRaised));  // the top bit is ignored
  const std::string frame = " " + ColorToString(kFrame);
  // fsSimple draws one closed rectangle in the frame colour that starts and ends at (2, 3) and
  // turns exactly at (12, 13), without the one-pixel extensions of the 3-D outlines.
  EXPECT_EQ(FrameCalls(fsSimple),
            (std::vector<std::string>{"MoveTo(2, 3)" + frame, "LineTo(2, 13)" + frame,
                                      "LineTo(12, 13)" + frame, "LineTo(12, 3)" + frame,
                                      "LineTo(2, 3)" + frame}));
  // Values that name no style draw nothing; 0x7F has the top bit clear, so unlike 0x80 | fsRaised
  // it does not reduce to a known style.
  for (const uint8_t nothing : {uint8_t{fsNone}, uint8_t{6}, uint8_t{0x7F}})
    EXPECT_TRUE(FrameCalls(nothing).empty()) << int{nothing};
}

// The pixels of a mark drawn at (7, 7) on a white 15 x 15 screen bitmap, relative to the centre.
std::set<std::pair<int, int>> MarkPixels(uint8_t MarkType) {
  // Any pixel that is not white counts as part of the mark, and each must be the red pen colour,
  // so no lime brush fill may show.
  TBitmap bitmap(15, 15);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().SetColor(clRed);
  canvas.Brush().SetColor(clLime);
  DrawMarkOnCanvas(canvas, MarkType, 7, 7);
  EXPECT_EQ(canvas.Brush().Color(), clLime) << "the brush is restored";
  std::set<std::pair<int, int>> pixels;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x)
      if (canvas.Pixels(x, y) != clWhite) {
        EXPECT_EQ(canvas.Pixels(x, y), clRed) << "mark " << int{MarkType};
        pixels.insert({x - 7, y - 7});
      }
  return pixels;
}

TEST(DrawMarkOnCanvas, ScreenPatternsAndFigures) {
  using Pixels = std::set<std::pair<int, int>>;
  // Mark 0 is a single pixel, 1 a plus of arm length one, and 4 a diagonal cross through the
  // corners (+-1, +-1).
  EXPECT_EQ(MarkPixels(0), (Pixels{{0, 0}}));
  EXPECT_EQ(MarkPixels(1), (Pixels{{-1, 0}, {0, 0}, {1, 0}, {0, -1}, {0, 1}}));
  EXPECT_EQ(MarkPixels(4), (Pixels{{-1, -1}, {0, 0}, {1, 1}, {-1, 1}, {1, -1}}));
  // Marks 3 and 6 are checked only by their count of 13 pixels each, not by their shape.
  EXPECT_EQ(MarkPixels(3).size(), 13u);
  EXPECT_EQ(MarkPixels(6).size(), 13u);
  EXPECT_EQ(MarkPixels(18).size(), 25u);  // both offsets even or both odd
  EXPECT_EQ(MarkPixels(7),
            (Pixels{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
  // The square outline through the corners (+-1, +-1): every pixel of the 3 x 3 ring.
  Pixels ring = MarkPixels(7);
  ring.erase({0, 0});
  EXPECT_EQ(MarkPixels(10), ring);
  // Mark 19 leaves the centre pixel unset, so adding it must give exactly the pixels of mark 13.
  Pixels diamond = MarkPixels(19);
  EXPECT_EQ(diamond.count({0, 0}), 0u);
  diamond.insert({0, 0});
  EXPECT_EQ(MarkPixels(13), diamond);  // 13 is 19 with the centre
  // Mark 20 is two arms from the centre down to (-2, 2) and (2, 2), with y growing downwards.
  EXPECT_EQ(MarkPixels(20), (Pixels{{0, 0}, {-1, 1}, {-2, 2}, {1, 1}, {2, 2}}));
  EXPECT_EQ(MarkPixels(37).count({0, -7}), 1u);  // the pin's stem ends before (x, y - 8)
  EXPECT_EQ(MarkPixels(37).count({0, -8}), 0u);
}

// BeginDoc gives the printer a canvas to draw on, and Abort ends the job afterwards; the file name
// only has to be set before BeginDoc.
TEST(DrawMarkOnCanvas, PrinterDrawsFiguresWhereTheScreenDrawsPatterns) {
  TPrinter& printer = Printer();
  printer.SetOutputFileName("unused.png");
  printer.BeginDoc();
  TCanvasRecorder recorder;
  DrawMarkOnCanvas(printer.Canvas(), 2, 50, 60);
  printer.Abort();
  std::vector<std::string> calls;
  for (const TCanvasCall& call : recorder.Calls()) calls.push_back(call.ToString());
  // On the printer mark 2 is two line pairs of half length 3 about (50, 60): x from 47 to 53 and y
  // from 57 to 63.
  EXPECT_EQ(calls, (std::vector<std::string>{"MoveTo(47, 60)", "LineTo(53, 60)", "MoveTo(50, 57)",
                                             "LineTo(50, 63)"}));
}

TEST(DrawMarkOnCanvas, CharacterMarks) {
  TBitmap bitmap(30, 30);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().SetColor(clBlue);
  TCanvasRecorder recorder;
  // Mark 203 prints as the text "3" and mark 65 as "A", each in the pen colour on a clear brush.
  DrawMarkOnCanvas(canvas, 203, 15, 15);
  DrawMarkOnCanvas(canvas, 65, 15, 15);
  std::vector<std::string> texts;
  for (const TCanvasCall& call : recorder.Calls())
    if (call.Method == "TextOut") {
      // The text is the last argument, after the final comma and its space, and it still carries
      // its quotes.
      texts.push_back(call.Arguments.substr(call.Arguments.rfind(',') + 2));
      EXPECT_EQ(call.Font.Color, clBlue);
      EXPECT_EQ(call.Brush.Style, bsClear);
    }
  EXPECT_EQ(texts, (std::vector<std::string>{"\"3\"", "\"A\""}));
}

TEST(CreateMarkAsBitmap, SizeColoursAndClampedMargin) {
  // With margin 0 the bitmap is 7 x 7 with the mark's pixel at the centre (3, 3).
  const auto small = CreateMarkAsBitmap(24, clRed, clYellow, 0);
  EXPECT_EQ(small->Width(), 7);
  EXPECT_EQ(small->Height(), 7);
  EXPECT_EQ(small->Canvas().Pixels(3, 3), clRed);
  // The margin is clamped to 255: 7 + 2 * 255 = 517 wide, with the centre at 258 and the
  // background colour in the corner.
  const auto large = CreateMarkAsBitmap(0, clRed, clYellow, 300);
  EXPECT_EQ(large->Width(), 517);
  EXPECT_EQ(large->Canvas().Pixels(258, 258), clRed);
  EXPECT_EQ(large->Canvas().Pixels(0, 0), clYellow);
  EXPECT_EQ(CreateMarkAsBitmap(0, clRed, clYellow, -5)->Width(), 7);
}

TEST(PrintingHelpers, PrintBitmapAndScaledFontSize) {
  TPrinter& printer = Printer();
  printer.SetOutputFileName("unused.png");
  printer.BeginDoc();
  // Only pixel (1, 0) is red, so printed at (10, 20) it must land at (11, 20) while (10, 20) stays
  // white.
  TBitmap bitmap(2, 1);
  bitmap.Canvas().SetPixels(1, 0, clRed);
  PrintBitmap(bitmap, 10, 20);
  EXPECT_EQ(printer.Canvas().Pixels(11, 20), clRed);
  EXPECT_EQ(printer.Canvas().Pixels(10, 20), clWhite);

  TCanvas& canvas = printer.Canvas();
  // 10 points at 96 pixels per inch is 10 * 96 / 72 = 13.33, stored as height -13, while the font
  // keeps the printer's own resolution.
  SetCanvasFontSizeScaled(canvas, 10);
  EXPECT_EQ(canvas.Font().Height(), -13);  // 10 pt at the screen's 96 pixels per inch
  EXPECT_EQ(canvas.Font().PixelsPerInch(), TPrinter::PixelsPerInch);
  printer.Abort();
}

TEST(FontIsTrueType, InstalledFamiliesAndAliases) {
  // This depends on the fonts installed on the machine; an unknown family throws EZEBError instead
  // of returning false.
  EXPECT_TRUE(FontIsTrueType("DejaVu Sans"));
  EXPECT_TRUE(FontIsTrueType("Arial"));  // an alias of Liberation Sans
  EXPECT_THROW(FontIsTrueType("No Such Family 4711"), EZEBError);
}

}  // namespace
}  // namespace zeb
