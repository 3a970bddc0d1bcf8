// The drawing helpers: rectangles, 3-D frames, data-point marks, marks as bitmaps, printing a
// bitmap, screen-scaled font sizes and the TrueType test.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/zebbase.h"

namespace zeb {

namespace {

// Leaves the pen at (x2, y2), but every helper in this file that draws lines starts with its own
// MoveTo, so nothing depends on where the pen was.
void Line(TCanvas& Canvas, int x1, int y1, int x2, int y2) {
  Canvas.MoveTo(x1, y1);
  Canvas.LineTo(x2, y2);
}

// The closed outline through the points.
void Outline(TCanvas& Canvas, std::initializer_list<TPoint> Points) {
  // Points must not be empty, because the first element is dereferenced; every caller passes four
  // corners. The last LineTo goes back to the first point to close the shape.
  Canvas.MoveTo(Points.begin()->X, Points.begin()->Y);
  for (auto it = Points.begin() + 1; it != Points.end(); ++it) Canvas.LineTo(it->X, it->Y);
  Canvas.LineTo(Points.begin()->X, Points.begin()->Y);
}

// One of the two lines of a 3-D frame edge: MoveTo(a), LineTo(b), LineTo(c) in Color.
void FrameEdge(TCanvas& Canvas, TColor Color, TPoint a, TPoint b, TPoint c) {
  // The pen colour stays set after the edge, so after Frame3D the pen holds Colors.D.
  Canvas.Pen().SetColor(Color);
  Canvas.MoveTo(a.X, a.Y);
  Canvas.LineTo(b.X, b.Y);
  Canvas.LineTo(c.X, c.Y);
}

// The outer top-left (A), outer bottom-right (B), inner top-left (C) and inner bottom-right (D)
// colours of a 3-D frame.
struct TFrameColors {
  TColor A, B, C, D;
};

// Draws an outer L-shape along the top and left, a second one along the bottom and right, and then
// two more one pixel inside them. For L=0, T=0, R=10, B=5, edge A runs from (0,5) up to (0,0) and
// across to (11,0), and edge B runs from (10,1) down to (10,5) and back to (-1,5). The inner edges
// C and D repeat this inset by one, from (1,4) and (9,2).
void Frame3D(TCanvas& Canvas, int L, int T, int R, int B, const TFrameColors& Colors) {
  FrameEdge(Canvas, Colors.A, {L, B}, {L, T}, {R + 1, T});
  FrameEdge(Canvas, Colors.B, {R, T + 1}, {R, B}, {L - 1, B});
  FrameEdge(Canvas, Colors.C, {L + 1, B - 1}, {L + 1, T + 1}, {R, T + 1});
  FrameEdge(Canvas, Colors.D, {R - 1, T + 2}, {R - 1, B - 1}, {L, B - 1});
}

// A figure with the brush in the pen colour.
template <class Figure>
void Filled(TCanvas& Canvas, Figure&& Draw) {
  // The brush colour is overwritten and not restored here; DrawMarkOnCanvas restores it after each
  // mark.
  Canvas.Brush().SetColor(Canvas.Pen().Color());
  Draw();
}

// A figure without fill; the brush is solid again afterwards.
template <class Figure>
void Open(TCanvas& Canvas, Figure&& Draw) {
  // The brush style afterwards is always bsSolid, whatever it was before the call.
  Canvas.Brush().SetStyle(bsClear);
  Draw();
  Canvas.Brush().SetStyle(bsSolid);
}

// The 7 x 7 pattern around (x, y): the pixels whose offsets (dx, dy) the predicate takes.
template <class Predicate>
void Pattern(TCanvas& Canvas, int x, int y, Predicate&& Takes) {
  // Covers offsets -3..3 on both axes, 49 candidate pixels, so a pattern mark stays within 3
  // pixels of the point. That fits the 7-pixel cell of a zero-margin mark bitmap.
  const TColor color = Canvas.Pen().Color();
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (Takes(dx, dy)) Canvas.SetPixels(x + dx, y + dy, color);
}

// The arms are unequal. For example, Plus(x, y, 3, 4) spans x-3..x+4 across and y-3..y+4 down.
void Plus(TCanvas& Canvas, int x, int y, int Low, int High) {
  Line(Canvas, x - Low, y, x + High, y);
  Line(Canvas, x, y - Low, x, y + High);
}

void Polygon(TCanvas& Canvas, std::initializer_list<TPoint> Points) {
  // The span points into the initializer list's array, which lives until the end of the full
  // expression that holds the call, so it is still valid while Canvas.Polygon runs.
  Canvas.Polygon(std::span<const TPoint>(Points.begin(), Points.size()));
}

void Ellipse(TCanvas& Canvas, int x, int y, int Low, int High) {
  // The box runs from -Low to +High around the point. With Low 3 and High 4, it spans x-3..x+4.
  Canvas.Ellipse(x - Low, y - Low, x + High, y + High);
}

// The text of marks 52..255: the digits for 200..209, else the character of that code.
std::string MarkCharacter(uint8_t MarkType) {
  // Codes 200..209 map to '0'..'9', so 203 gives "3". Any other code becomes the one character
  // with that value, so 65 gives "A".
  if (MarkType >= 200 && MarkType <= 209)
    return std::string(1, static_cast<char>('0' + MarkType - 200));
  return std::string(1, static_cast<char>(MarkType));
}

// Centres the text by halving its extent. An extent of 8 x 14 puts the text origin at (x-4, y-7).
// The font takes the pen colour only while the text is drawn, and the clear brush leaves the
// background under the glyphs unpainted.
void CharacterMark(TCanvas& Canvas, uint8_t MarkType, int x, int y) {
  const std::string text = MarkCharacter(MarkType);
  TFont& font = Canvas.Font();
  const TColor fontColor = font.Color();
  font.SetColor(Canvas.Pen().Color());
  Canvas.Brush().SetStyle(bsClear);
  const TSize size = Canvas.TextExtent(text);
  Canvas.TextOut(x - size.cx / 2, y - size.cy / 2, text);
  Canvas.Brush().SetStyle(bsSolid);
  font.SetColor(fontColor);
}

// A figure drawn open (odd Open) or filled.
template <class Figure>
void OpenOrFilled(TCanvas& Canvas, bool IsOpen, Figure&& Draw) {
  // Draw is passed on as an lvalue, so the same lambda object is called in either branch.
  if (IsOpen)
    Open(Canvas, Draw);
  else
    Filled(Canvas, Draw);
}

// Marks 33..51: the large triangles, pin, I-beam, circle and squares with a plus, star.
void LargeFigureMark(TCanvas& Canvas, uint8_t MarkType, int x, int y) {
  // The triangles come in pairs, open first.
  const bool open = MarkType % 2 == 1;
  // Open is true for odd codes. So 33, 35, 41, 43, 45 and 47 are outlines, and 34, 36, 40, 42, 44
  // and 46 are filled.
  switch (MarkType) {
    case 33:
    case 34:
      OpenOrFilled(Canvas, open, [&] {
        // Has its apex at y+4 and its base at y-3; cases 35 and 36 use the same points mirrored
        // vertically.
        Polygon(Canvas, {{x - 4, y - 3}, {x, y + 4}, {x + 4, y - 3}});
      });
      break;
    case 35:
    case 36:
      OpenOrFilled(Canvas, open, [&] {
        Polygon(Canvas, {{x - 4, y + 3}, {x, y - 4}, {x + 4, y + 3}});
      });
      break;
    case 37:
      // The stem reaches 8 pixels from the point, further than any other mark in this switch.
      Line(Canvas, x - 3, y, x + 4, y);
      Line(Canvas, x, y, x, y - 8);
      break;
    case 38:
      Line(Canvas, x - 3, y - 2, x + 4, y - 2);
      Line(Canvas, x - 3, y + 2, x + 4, y + 2);
      Line(Canvas, x, y - 2, x, y + 2);
      break;
    case 39:
      Open(Canvas, [&] { Ellipse(Canvas, x, y, 3, 4); });
      Plus(Canvas, x, y, 3, 4);
      break;
    case 40:
    case 41:
      OpenOrFilled(Canvas, open, [&] {
        // Cases 40..43 point toward x-2 or x-3 with the base on the right. Cases 44..47 mirror
        // them, pointing toward x+2 or x+3.
        Polygon(Canvas, {{x + 3, y - 2}, {x - 2, y}, {x + 3, y + 2}});
      });
      break;
    case 42:
    case 43:
      OpenOrFilled(Canvas, open, [&] {
        Polygon(Canvas, {{x + 4, y - 3}, {x - 3, y}, {x + 4, y + 3}});
      });
      break;
    case 44:
    case 45:
      OpenOrFilled(Canvas, open, [&] {
        Polygon(Canvas, {{x - 3, y - 2}, {x + 2, y}, {x - 3, y + 2}});
      });
      break;
    case 46:
    case 47:
      OpenOrFilled(Canvas, open, [&] {
        Polygon(Canvas, {{x - 4, y - 3}, {x + 3, y}, {x - 4, y + 3}});
      });
      break;
    case 48:
      Open(Canvas, [&] { Canvas.Rectangle(x - 3, y - 3, x + 4, y + 4); });
      Plus(Canvas, x, y, 3, 4);
      break;
    case 49:
    case 50:
    case 51:
      // Cases 49..51 share a 5 x 5 open square and a plus with arms of 4 and 5. Case 50 adds
      // diagonals reaching 3 to 4 pixels out, and case 51 adds four short bars 3 pixels from the
      // centre.
      Open(Canvas, [&] { Canvas.Rectangle(x - 2, y - 2, x + 3, y + 3); });
      Plus(Canvas, x, y, 4, 5);
      if (MarkType == 50) {
        Line(Canvas, x - 3, y - 3, x + 4, y + 4);
        Line(Canvas, x - 3, y + 3, x + 4, y - 4);
      } else if (MarkType == 51) {
        Line(Canvas, x - 1, y - 3, x + 2, y - 3);
        Line(Canvas, x - 1, y + 3, x + 2, y + 3);
        Line(Canvas, x - 3, y - 1, x - 3, y + 2);
        Line(Canvas, x + 3, y - 1, x + 3, y + 2);
      }
      break;
    default:
      break;
  }
}

// Marks 0..51; the printer's canvas takes the figures where others take pixel patterns.
void FigureMark(TCanvas& Canvas, uint8_t MarkType, int x, int y, bool Printer) {
  // Printer changes only cases 1..6 and 25. On the printer, cases 1..6 become drawn lines one
  // pixel longer per arm than the pixel patterns used elsewhere.
  switch (MarkType) {
    case 0:
      Canvas.SetPixels(x, y, Canvas.Pen().Color());
      break;
    case 1:
    case 2:
    case 3: {
      // Codes 1..3 give arms of 1..3. The pattern takes the offsets on the two axes, so arm 2 sets
      // 1 + 4·2 = 9 pixels.
      const int arm = MarkType;
      if (Printer)
        Plus(Canvas, x, y, arm + 1, arm + 1);
      else
        Pattern(Canvas, x, y, [&](int dx, int dy) {
          return (dy == 0 && std::abs(dx) <= arm) || (dx == 0 && std::abs(dy) <= arm);
        });
      break;
    }
    case 4:
    case 5:
    case 6: {
      // Codes 4..6 give arms of 1..3 along the diagonals, where |dx| = |dy|. Arm 1 sets 5 pixels.
      const int arm = MarkType - 3;
      if (Printer) {
        const int a = arm + 1;
        Line(Canvas, x - a, y - a, x + a, y + a);
        Line(Canvas, x - a, y + a, x + a, y - a);
      } else {
        Pattern(Canvas, x, y, [&](int dx, int dy) {
          return std::abs(dx) == std::abs(dy) && std::abs(dx) <= arm;
        });
      }
      break;
    }
    case 7:
    case 8:
    case 9: {
      // Codes 7..9 give a = 1..3. The +1 on the right and bottom makes the box 2a+1 wide, for
      // example 5 for mark 8.
      const int a = MarkType - 6;
      Filled(Canvas, [&] { Canvas.Rectangle(x - a, y - a, x + a + 1, y + a + 1); });
      break;
    }
    case 10:
    case 11:
    case 12: {
      // Codes 10..12 give a = 1..3. The square is drawn only as lines, so the brush is never used.
      const int a = MarkType - 9;
      Outline(Canvas, {{x - a, y - a}, {x + a, y - a}, {x + a, y + a}, {x - a, y + a}});
      break;
    }
    case 13:
    case 19:
      // Cases 13 and 19 share a diamond of radius 3. Only case 13 marks the centre pixel.
      Outline(Canvas, {{x - 3, y}, {x, y + 3}, {x + 3, y}, {x, y - 3}});
      if (MarkType == 13) Canvas.SetPixels(x, y, Canvas.Pen().Color());
      break;
    case 14:
    case 15: {
      // Codes 14 and 15 give filled diamonds of radius 2 and 3.
      const int a = MarkType - 12;
      Filled(Canvas, [&] { Polygon(Canvas, {{x - a, y}, {x, y + a}, {x + a, y}, {x, y - a}}); });
      break;
    }
    case 16:
    case 17: {
      // Codes 16 and 17 give a = 2 and 3, so the box runs from -a to a+1.
      const int a = MarkType - 14;
      Open(Canvas, [&] { Ellipse(Canvas, x, y, a, a + 1); });
      break;
    }
    case 18:
      // Takes the offsets whose sum is even. For odd negative sums the % gives -1, not 0, so those
      // are still left out. That makes 25 of the 49 pixels.
      Pattern(Canvas, x, y, [](int dx, int dy) { return (dx + dy) % 2 == 0; });
      break;
    case 20:
    case 21:
    case 22:
    case 23: {
      // Even codes give 3 and odd codes give 4. Codes 20 and 21 open downward and 22 and 23
      // upward. Mark 23, for example, draws from (x, y) to (x-4, y-4) and to (x+4, y-4).
      const int a = MarkType % 2 == 0 ? 3 : 4;
      const int dy = MarkType <= 21 ? a : -a;
      Line(Canvas, x, y, x - a, y + dy);
      Line(Canvas, x, y, x + a, y + dy);
      break;
    }
    case 24:
      Filled(Canvas, [&] { Ellipse(Canvas, x, y, 3, 4); });
      break;
    case 25: {
      // Three parallel strokes per diagonal make a thick cross. Each stroke ends at 3 on the
      // printer and 4 elsewhere, with b one shorter.
      const int a = Printer ? 3 : 4, b = a - 1;
      Line(Canvas, x - 3, y - 3, x + a, y + a);
      Line(Canvas, x - 3, y - 2, x + b, y + a);
      Line(Canvas, x - 2, y - 3, x + a, y + b);
      Line(Canvas, x - 3, y + 3, x + a, y - a);
      Line(Canvas, x - 3, y + 2, x + b, y - a);
      Line(Canvas, x - 2, y + 3, x + a, y - b);
      break;
    }
    case 26:
      Filled(Canvas, [&] { Ellipse(Canvas, x, y, 2, 3); });
      break;
    case 27:
      Open(Canvas, [&] { Ellipse(Canvas, x, y, 2, 2); });
      break;
    case 28:
      Filled(Canvas, [&] { Ellipse(Canvas, x, y, 2, 2); });
      break;
    case 29:
    case 30:
    case 31:
    case 32: {
      // Odd codes 29 and 31 give a = 2, and even codes 30 and 32 give a = 3. Codes 29 and 30 are
      // filled, and 31 and 32 are open.
      const int a = MarkType % 2 == 1 ? 2 : 3;
      const auto triangle = [&] { Polygon(Canvas, {{x - a, y}, {x, y + a}, {x + a, y}}); };
      if (MarkType <= 30)
        Filled(Canvas, triangle);
      else
        Open(Canvas, triangle);
      break;
    }
    default:
      // DrawMarkOnCanvas sends only codes below 52 here, so this branch gets 33..51.
      LargeFigureMark(Canvas, MarkType, x, y);
  }
}

}  // namespace

// Draws with the current pen and never fills. The pen ends at (Left, Top).
void DrawRectangle(TCanvas& Canvas, int Left, int Top, int Right, int Bottom) {
  Canvas.MoveTo(Left, Top);
  Canvas.LineTo(Left, Bottom);
  Canvas.LineTo(Right, Bottom);
  Canvas.LineTo(Right, Top);
  Canvas.LineTo(Left, Top);
}

// Only fsSimple uses ColFrame. The 3-D styles leave the pen in their last edge colour.
void DrawFrame(TCanvas& Canvas, uint8_t FrameStyle, int Left, int Top, int Right, int Bottom,
               TColor ColHighlight, TColor ColLight, TColor ColShadow, TColor ColDarkShadow,
               TColor ColFrame) {
  const auto frame = [&](const TFrameColors& Colors) {
    Frame3D(Canvas, Left, Top, Right, Bottom, Colors);
  };
  // Bit 7 is masked off, so a style with that bit set draws the same as the style without it.
  switch (FrameStyle & 0x7F) {
    case fsSimple:
      Canvas.Pen().SetColor(ColFrame);
      DrawRectangle(Canvas, Left, Top, Right, Bottom);
      break;
    case fsLowered:
      // Lowered puts the shadow on the outer top-left and the highlight on the outer bottom-right;
      // raised reverses the light. Embossed and engraved use only highlight and shadow.
      frame({ColShadow, ColHighlight, ColDarkShadow, ColLight});
      break;
    case fsRaised:
      frame({ColHighlight, ColDarkShadow, ColLight, ColShadow});
      break;
    case fsEmbossed:
      frame({ColHighlight, ColShadow, ColShadow, ColHighlight});
      break;
    case fsEngraved:
      frame({ColShadow, ColHighlight, ColHighlight, ColShadow});
      break;
    default:  // fsNone, and styles this version does not know
      break;
  }
}

void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t MarkType, int x, int y) {
  // Filled marks overwrite the brush colour with the pen colour, so it is saved here and restored
  // afterwards. The brush style is not saved. The printer is recognised by comparing the canvas
  // address with the printer's canvas.
  const TColor brushColor = Canvas.Brush().Color();
  if (MarkType >= 52)
    CharacterMark(Canvas, MarkType, x, y);
  else
    FigureMark(Canvas, MarkType, x, y, &Canvas == &Printer().Canvas());
  Canvas.Brush().SetColor(brushColor);
}

std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor MarkColor, TColor BkgColor,
                                            int Margin) {
  // The margin is held to 0..255. Margin 2 gives an 11 x 11 bitmap with the mark centred at (5,
  // 5), the middle pixel of the odd side.
  const int margin = std::clamp(Margin, 0, 255);
  const int side = 2 * margin + 7;
  auto bitmap = std::make_unique<TBitmap>(side, side);
  TCanvas& canvas = bitmap->Canvas();
  canvas.Brush().SetColor(BkgColor);
  // The mark is drawn after the fill. DrawMarkOnCanvas then sets the brush colour back to
  // BkgColor.
  canvas.FillRect({0, 0, side, side});
  canvas.Pen().SetColor(MarkColor);
  DrawMarkOnCanvas(canvas, MarkType, margin + 3, margin + 3);
  return bitmap;
}

void PrintBitmap(const TBitmap& Bitmap, int x, int y) {
  TCanvas& canvas = Printer().Canvas();
  // The printer canvas's copy mode is put back after the draw, so the temporary cmSrcCopy does not
  // outlast this call.
  const TCopyMode mode = canvas.CopyMode();
  canvas.SetCopyMode(cmSrcCopy);
  canvas.Draw(x, y, Bitmap);
  canvas.SetCopyMode(mode);
}

// The size is set while the font reckons with the screen's pixels per inch. The font's own value
// is put back only after that, so the order of these three calls matters.
void SetCanvasFontSizeScaled(TCanvas& Canvas, int Size) {
  TFont& font = Canvas.Font();
  const int pixelsPerInch = font.PixelsPerInch();
  font.SetPixelsPerInch(Screen().PixelsPerInch());
  font.SetSize(Size);
  font.SetPixelsPerInch(pixelsPerInch);
}

bool FontIsTrueType(std::string_view FontName) {
  // No value means the font is not installed. That case throws EZEBError naming the font.
  const std::optional<bool> trueType = FontFamilyIsTrueType(FontName);
  if (!trueType)
    throw EZEBError("FontIsTrueType: font \"" + std::string(FontName) + "\" is not installed");
  return *trueType;
}

}  // namespace zeb
