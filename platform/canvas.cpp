// The geometric half of TCanvas: lines, figures, flood fill, pixels and copies, drawn by the
// integer rasteriser of platform/detail/raster.h. The pixel rules beyond the header's:
//   - Pen styles of one-pixel pens paint fixed patterns counted in pixels from each line's
//     start (the pattern restarts with every line): psDash 18 on, 6 off; psDot 3 on, 3 off;
//     psDashDot 9 on, 6 off, 3 on, 6 off; psDashDotDot 9 on, 3 off, 3 on, 3 off, 3 on, 3 off.
//     Wider pens, and the curves of Ellipse, Arc, Pie and Chord, draw patterned styles solid.
//   - A wide line is the round-capped stroke of AddStroke, caps included at both ends.
//   - A figure outline Width pixels wide runs Width / 2 pixels outside the box and the rest
//     inside (psInsideFrame: wholly inside); the brush fills what the outline encloses, so fill
//     and outline never share a pixel, except in Polygon, which fills first and then draws its
//     edges as a closed chain of lines. A clear pen leaves the whole figure to the brush.
//   - Ellipse outlines one pixel wide are the pixels of the ellipse with a 4-neighbour outside
//     it: an 8-connected closed curve.
//   - Arc, Pie and Chord take (X3, Y3) and (X4, Y4) as pixels; a pixel belongs to the arc's
//     sector when the direction from the ellipse's centre to its centre lies counter-clockwise
//     (as seen on the screen) from the first radial and not beyond the second. Equal radials
//     give the whole ellipse. The radii of Pie and the chord of Chord join the centre pixel and
//     the pixels where the radials leave the ellipse.
//   - Hatched brushes paint their 8 x 8 pattern, aligned to the bitmap's origin, over the pixels
//     below. FrameRect paints its frame in the brush colour (nothing with a clear brush);
//     FloodFill paints with the brush, without the pen mode.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/detail/canvas_record.h"
#include "platform/detail/raster.h"

namespace zeb {

namespace {

using detail::int128;
using detail::TPaint;
using detail::TRasterTarget;
using detail::TSpanSet;
using TBox = detail::TEllipseRows::TBox;

TRasterTarget Raster(const TCanvas& Canvas) {
  const TRect clip = Canvas.ClipRect();
  return detail::RasterTarget(Canvas.Target(), &clip);
}

TPaint PenPaint(const TCanvas& Canvas) {
  return {ColorToRGB(Canvas.Pen().Color()), Canvas.Pen().Mode(), nullptr};
}

bool HasFill(const TBrush& Brush) {
  return Brush.Style() != bsClear;
}

// The brush as figures paint it: combined by the pen mode.
TPaint FigureFill(const TCanvas& Canvas) {
  return {ColorToRGB(Canvas.Brush().Color()), Canvas.Pen().Mode(),
          detail::HatchPattern(Canvas.Brush().Style())};
}

bool HasOutline(const TPen& Pen) {
  return Pen.Style() != psClear;
}

bool Patterned(const TPen& Pen) {
  return Pen.Width() == 1 && Pen.Style() >= psDash && Pen.Style() <= psDashDotDot;
}

// Whether pixel I of a line is painted by a patterned style.
bool PatternOn(TPenStyle Style, int64_t I) {
  static constexpr uint8_t kDash[] = {18, 6}, kDot[] = {3, 3}, kDashDot[] = {9, 6, 3, 6},
                           kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  std::span<const uint8_t> runs = Style == psDash      ? std::span<const uint8_t>(kDash)
                                  : Style == psDot     ? std::span<const uint8_t>(kDot)
                                  : Style == psDashDot ? std::span<const uint8_t>(kDashDot)
                                                       : std::span<const uint8_t>(kDashDotDot);
  int period = 0;
  for (const uint8_t run : runs) period += run;
  int phase = static_cast<int>(I % period);
  for (size_t r = 0;; ++r) {
    if (phase < runs[r]) return r % 2 == 0;
    phase -= runs[r];
  }
}

// A one-pixel line from A to B, B excluded, painted directly (no pixel is met twice).
void ThinLine(const TRasterTarget& Target, const TPaint& Paint, TPenStyle Style, TPoint A,
              TPoint B) {
  if (Target.Empty() || Paint.Mode == pmNop) return;
  const bool patterned = Style >= psDash && Style <= psDashDotDot;
  if (!patterned && Paint.Mode == pmCopy) {
    detail::WalkLine(A, B, Target.Clip,
                     [&](int x, int y, int64_t) { Target.Row(y)[x] = Paint.Color; });
    return;
  }
  detail::WalkLine(A, B, Target.Clip, [&](int x, int y, int64_t i) {
    if (patterned && !PatternOn(Style, i)) return;
    uint32_t& pixel = Target.Row(y)[x];
    pixel = detail::CombinePen(Paint.Mode, Paint.Color, pixel);
  });
}

// The pixels of a one-pixel line from A to B, both ends included.
void AddThinLine(TSpanSet& Spans, TPoint A, TPoint B, const TRect& Clip) {
  detail::WalkLine(A, B, Clip, [&](int x, int y, int64_t) { Spans.Add(y, x, x + 1); });
  if (B.X >= Clip.Left && B.X < Clip.Right && B.Y >= Clip.Top && B.Y < Clip.Bottom)
    Spans.Add(B.Y, B.X, int64_t{B.X} + 1);
}

// A chain of lines through Points (closed back to the first when Closed), each leaving out its
// end point; wide pens paint the union of the strokes.
void DrawChain(const TCanvas& Canvas, std::span<const TPoint> Points, bool Closed) {
  const TRasterTarget target = Raster(Canvas);
  if (target.Empty() || Points.empty() || !HasOutline(Canvas.Pen())) return;
  const size_t segments = Closed ? Points.size() : Points.size() - 1;
  const auto end = [&](size_t i) { return Points[(i + 1) % Points.size()]; };
  if (Canvas.Pen().Width() == 1) {
    for (size_t i = 0; i < segments; ++i)
      ThinLine(target, PenPaint(Canvas), Canvas.Pen().Style(), Points[i], end(i));
    return;
  }
  TSpanSet spans;
  for (size_t i = 0; i < segments; ++i)
    detail::AddStroke(spans, Points[i], end(i), Canvas.Pen().Width(), target.Clip);
  spans.Paint(target, PenPaint(Canvas));
}

TBox Normalised(int X1, int Y1, int X2, int Y2) {
  return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

TBox Grown(const TBox& Box, int64_t By) {
  return {Box.Left - By, Box.Top - By, Box.Right + By, Box.Bottom + By};
}

bool IsEmpty(const TBox& Box) {
  return Box.Left >= Box.Right || Box.Top >= Box.Bottom;
}

// The outline's reach outside the box: Width / 2, or 0 for psInsideFrame.
int64_t OutlineGrowth(const TPen& Pen) {
  return Pen.Style() == psInsideFrame ? 0 : Pen.Width() / 2;
}

// A row of a figure: the figure covers [Outer0, Outer1); the brush fills [Inner0, Inner1) and the
// pen the rest (Inner0 == Inner1 when the row has no fill).
struct TFigureRow {
  int64_t Outer0, Outer1, Inner0, Inner1;
};

TFigureRow Clamped(int64_t Outer0, int64_t Outer1, int64_t Inner0, int64_t Inner1) {
  Inner0 = std::max(Inner0, Outer0);
  Inner1 = std::min(Inner1, Outer1);
  if (Inner0 >= Inner1) Inner0 = Inner1 = Outer0;
  return {Outer0, Outer1, Inner0, Inner1};
}

// The rows of an outlined ellipse: the outer ellipse and the part of it the brush fills.
class TEllipseFigure {
 public:
  TEllipseFigure(const TBox& Box, const TPen& Pen)
      : FWidth(HasOutline(Pen) ? Pen.Width() : 0),
        FOuter(Grown(Box, FWidth > 1 ? OutlineGrowth(Pen) : 0)),
        FInner(Grown(Box, FWidth > 1 ? OutlineGrowth(Pen) - FWidth : 0)) {}

  const TBox& Outer() const { return FOuter.Box(); }

  TFigureRow Row(int64_t Y) const {
    int64_t x0, x1;
    FOuter.Row(Y, x0, x1);
    if (FWidth == 0) return {x0, x1, x0, x1};
    int64_t i0, i1;
    if (FWidth == 1) {
      // Interior pixels have all four neighbours inside.
      int64_t a0, a1, b0, b1;
      FOuter.Row(Y - 1, a0, a1);
      FOuter.Row(Y + 1, b0, b1);
      i0 = std::max({x0 + 1, a0, b0});
      i1 = std::min({x1 - 1, a1, b1});
    } else {
      FInner.Row(Y, i0, i1);
    }
    return Clamped(x0, x1, i0, i1);
  }

 private:
  int FWidth;
  detail::TEllipseRows FOuter, FInner;
};

// The direction of a pixel from the centre of a box, doubled and with y upwards.
struct TDirection {
  int128 U, V;
};

TDirection DirectionOf(const TBox& Box, int64_t X, int64_t Y) {
  return {int128{2} * X + 1 - (Box.Left + Box.Right), int128{Box.Top + Box.Bottom} - (2 * Y + 1)};
}

int128 Cross(const TDirection& a, const TDirection& b) {
  return a.U * b.V - a.V * b.U;
}

// The counter-clockwise sweep from one radial to another.
class TSector {
 public:
  TSector(TDirection From, TDirection To) : FFrom(Nonzero(From)), FTo(Nonzero(To)) {
    const int128 turn = Cross(FFrom, FTo);
    const int128 dot = FFrom.U * FTo.U + FFrom.V * FTo.V;
    FKind = turn > 0 ? kConvex : turn < 0 ? kReflex : dot > 0 ? kFull : kHalf;
  }

  bool Full() const { return FKind == kFull; }

  bool Contains(const TDirection& q) const {
    if (q.U == 0 && q.V == 0) return true;
    switch (FKind) {
      case kFull:
        return true;
      case kHalf:
        return Cross(FFrom, q) >= 0;
      case kConvex:
        return Cross(FFrom, q) >= 0 && Cross(q, FTo) >= 0;
      case kReflex:
        return !(Cross(FTo, q) > 0 && Cross(q, FFrom) > 0);
    }
    return false;
  }

 private:
  enum TKind { kFull, kHalf, kConvex, kReflex };
  static TDirection Nonzero(TDirection d) { return d.U == 0 && d.V == 0 ? TDirection{1, 0} : d; }
  TDirection FFrom, FTo;
  TKind FKind;
};

int64_t FloorHalf(int128 Value) {
  return static_cast<int64_t>(detail::FloorDiv(Value, 2));
}

TPoint CentrePixel(const TBox& Box) {
  return {static_cast<int>(FloorHalf(int128{Box.Left} + Box.Right)),
          static_cast<int>(FloorHalf(int128{Box.Top} + Box.Bottom))};
}

// The pixel of the ellipse of Box where the radial in direction D leaves it.
TPoint RadialEnd(const TBox& Box, TDirection D) {
  using real = long double;
  const TPoint centre = CentrePixel(Box);
  if (D.U == 0 && D.V == 0) return centre;
  const real u = static_cast<real>(D.U), v = static_cast<real>(D.V);
  const real w = static_cast<real>(Box.Right - Box.Left),
             h = static_cast<real>(Box.Bottom - Box.Top);
  const real t = 1 / std::sqrt((u / w) * (u / w) + (v / h) * (v / h));
  int64_t x =
      static_cast<int64_t>(std::floor((u * t + static_cast<real>(Box.Left + Box.Right)) / 2));
  int64_t y =
      static_cast<int64_t>(std::floor((static_cast<real>(Box.Top + Box.Bottom) - v * t) / 2));
  const detail::TEllipseRows ellipse(Box);
  while (!ellipse.Contains(x, y) && (x != centre.X || y != centre.Y)) {
    x += x < centre.X ? 1 : x > centre.X ? -1 : 0;
    y += y < centre.Y ? 1 : y > centre.Y ? -1 : 0;
  }
  return {static_cast<int>(x), static_cast<int>(y)};
}

// Adds the pixels of [X0, X1) of row Y inside Clip for which Keep(x) holds.
template <class Keep>
void AddWhere(TSpanSet& Spans, int64_t Y, int64_t X0, int64_t X1, const TRect& Clip, Keep keep) {
  X0 = std::max<int64_t>(X0, Clip.Left);
  X1 = std::min<int64_t>(X1, Clip.Right);
  int64_t run = X0;
  for (int64_t x = X0; x < X1; ++x) {
    if (keep(x)) continue;
    Spans.Add(Y, run, x);
    run = x + 1;
  }
  Spans.Add(Y, run, X1);
}

enum TArcKind { akArc, akPie, akChord };

void DrawArcFigure(TCanvas& Canvas, TArcKind Kind, int X1, int Y1, int X2, int Y2, int X3, int Y3,
                   int X4, int Y4) {
  const TRasterTarget target = Raster(Canvas);
  const TBox box = Normalised(X1, Y1, X2, Y2);
  if (target.Empty() || IsEmpty(box)) return;
  const TPen& pen = Canvas.Pen();
  const TSector sector(DirectionOf(box, X3, Y3), DirectionOf(box, X4, Y4));
  const TEllipseFigure figure(box, pen);
  const TRect& clip = target.Clip;
  const int64_t top = std::max<int64_t>(figure.Outer().Top, clip.Top);
  const int64_t bottom = std::min<int64_t>(figure.Outer().Bottom, clip.Bottom);
  const auto inSector = [&](int64_t x, int64_t y) {
    return sector.Contains(DirectionOf(box, x, y));
  };

  TSpanSet outline;
  const TPoint start = RadialEnd(box, DirectionOf(box, X3, Y3));
  const TPoint finish = RadialEnd(box, DirectionOf(box, X4, Y4));
  const auto addLine = [&](TPoint a, TPoint b) {
    if (pen.Width() == 1)
      AddThinLine(outline, a, b, clip);
    else
      detail::AddStroke(outline, a, b, pen.Width(), clip);
  };
  if (HasOutline(pen)) {
    for (int64_t y = top; y < bottom; ++y) {
      const TFigureRow row = figure.Row(y);
      const auto keep = [&](int64_t x) { return inSector(x, y); };
      AddWhere(outline, y, row.Outer0, row.Inner0, clip, keep);
      AddWhere(outline, y, row.Inner1, row.Outer1, clip, keep);
    }
    if (Kind == akPie && !sector.Full()) {
      addLine(CentrePixel(box), start);
      addLine(CentrePixel(box), finish);
    }
    if (Kind == akChord && !sector.Full()) addLine(finish, start);
    outline.Merge();
  }

  if (Kind != akArc && HasFill(Canvas.Brush())) {
    // The chord's side: left of the chord from the finish to the start, y upwards.
    const TDirection from = DirectionOf(box, finish.X, finish.Y),
                     to = DirectionOf(box, start.X, start.Y);
    const TDirection chord{to.U - from.U, to.V - from.V};
    const bool halfPlane = Kind == akChord && !sector.Full() && (chord.U != 0 || chord.V != 0);
    TSpanSet fill;
    for (int64_t y = top; y < bottom; ++y) {
      const TFigureRow row = figure.Row(y);
      // The outline's spans of the row, passed left to right with the pixels.
      const std::span<const TSpanSet::TSpan> drawn = outline.Row(y);
      size_t next = 0;
      AddWhere(fill, y, row.Inner0, row.Inner1, clip, [&](int64_t x) {
        while (next < drawn.size() && drawn[next].X1 <= x) ++next;
        if (next < drawn.size() && drawn[next].X0 <= x) return false;
        if (!halfPlane) return inSector(x, y);
        const TDirection q = DirectionOf(box, x, y);
        return Cross(chord, {q.U - from.U, q.V - from.V}) >= 0;
      });
    }
    fill.Paint(target, FigureFill(Canvas));
  }
  outline.Paint(target, PenPaint(Canvas));
}

}  // namespace

TCanvas::TCanvas(TBitmap32* Target) : FTarget(Target) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetTarget(TBitmap32* Target) {
  FTarget = Target;
  FClipped = false;
}

TRect TCanvas::ClipRect() const {
  if (FTarget == nullptr) return FClipped ? FClipRect : TRect{};
  return detail::RasterTarget(FTarget, FClipped ? &FClipRect : nullptr).Clip;
}

void TCanvas::SetClipRect(const TRect& Rect) {
  detail::RecordCall(*this, "SetClipRect", Rect);
  FClipRect = Rect;
  FClipped = true;
}

void TCanvas::ResetClipRect() {
  detail::RecordCall(*this, "ResetClipRect");
  FClipped = false;
}

void TCanvas::MoveTo(int X, int Y) {
  detail::RecordCall(*this, "MoveTo", X, Y);
  FPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
  detail::RecordCall(*this, "LineTo", X, Y);
  const TPoint points[] = {FPenPos, {X, Y}};
  DrawChain(*this, points, false);
  FPenPos = {X, Y};
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
  detail::RecordCall(*this, "Polyline", Points);
  if (Points.size() >= 2) DrawChain(*this, Points, false);
}

void TCanvas::Polygon(std::span<const TPoint> Points) {
  detail::RecordCall(*this, "Polygon", Points);
  const TRasterTarget target = Raster(*this);
  if (target.Empty() || Points.empty()) return;
  if (HasFill(FBrush)) {
    detail::FillPolygon(target, FigureFill(*this), Points);
  }
  DrawChain(*this, Points, true);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  detail::RecordCall(*this, "Rectangle", X1, Y1, X2, Y2);
  const TRasterTarget target = Raster(*this);
  const TBox box = Normalised(X1, Y1, X2, Y2);
  if (target.Empty() || IsEmpty(box)) return;
  const bool outlined = HasOutline(FPen);
  const int64_t growth = outlined ? OutlineGrowth(FPen) : 0;
  const TBox outer = Grown(box, growth);
  const TBox inner = Grown(box, outlined ? growth - FPen.Width() : 0);
  const int64_t top = std::max<int64_t>(outer.Top, target.Clip.Top);
  const int64_t bottom = std::min<int64_t>(outer.Bottom, target.Clip.Bottom);
  const bool patterned = Patterned(FPen);
  for (int64_t y = top; y < bottom; ++y) {
    const bool innerRow = y >= inner.Top && y < inner.Bottom;
    const TFigureRow row = innerRow ? Clamped(outer.Left, outer.Right, inner.Left, inner.Right)
                                    : TFigureRow{outer.Left, outer.Right, outer.Left, outer.Left};
    if (HasFill(FBrush)) detail::PaintSpan(target, FigureFill(*this), y, row.Inner0, row.Inner1);
    if (outlined && !patterned) {
      detail::PaintSpan(target, PenPaint(*this), y, row.Outer0, row.Inner0);
      detail::PaintSpan(target, PenPaint(*this), y, row.Inner1, row.Outer1);
    }
  }
  if (outlined && patterned) {
    const TPoint right{static_cast<int>(box.Right - 1), static_cast<int>(box.Top)};
    const TPoint corner{static_cast<int>(box.Right - 1), static_cast<int>(box.Bottom - 1)};
    const TPoint left{static_cast<int>(box.Left), static_cast<int>(box.Bottom - 1)};
    const TPoint chain[] = {
        {static_cast<int>(box.Left), static_cast<int>(box.Top)}, right, corner, left};
    DrawChain(*this, chain, true);
  }
}

void TCanvas::FillRect(const TRect& Rect) {
  detail::RecordCall(*this, "FillRect", Rect);
  const TRasterTarget target = Raster(*this);
  const TBox box = Normalised(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  if (target.Empty() || !HasFill(FBrush)) return;
  const TPaint paint{ColorToRGB(FBrush.Color()), pmCopy, detail::HatchPattern(FBrush.Style())};
  const int64_t top = std::max<int64_t>(box.Top, target.Clip.Top);
  const int64_t bottom = std::min<int64_t>(box.Bottom, target.Clip.Bottom);
  for (int64_t y = top; y < bottom; ++y) detail::PaintSpan(target, paint, y, box.Left, box.Right);
}

void TCanvas::FrameRect(const TRect& Rect) {
  detail::RecordCall(*this, "FrameRect", Rect);
  const TRasterTarget target = Raster(*this);
  const TBox box = Normalised(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  if (target.Empty() || IsEmpty(box) || !HasFill(FBrush)) return;
  const TPaint paint{ColorToRGB(FBrush.Color()), pmCopy, nullptr};
  const int64_t top = std::max<int64_t>(box.Top, target.Clip.Top);
  const int64_t bottom = std::min<int64_t>(box.Bottom, target.Clip.Bottom);
  for (int64_t y = top; y < bottom; ++y) {
    if (y == box.Top || y == box.Bottom - 1) {
      detail::PaintSpan(target, paint, y, box.Left, box.Right);
    } else {
      detail::PaintSpan(target, paint, y, box.Left, box.Left + 1);
      detail::PaintSpan(target, paint, y, std::max(box.Left + 1, box.Right - 1), box.Right);
    }
  }
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  detail::RecordCall(*this, "Ellipse", X1, Y1, X2, Y2);
  const TRasterTarget target = Raster(*this);
  const TBox box = Normalised(X1, Y1, X2, Y2);
  if (target.Empty() || IsEmpty(box)) return;
  const TEllipseFigure figure(box, FPen);
  const int64_t top = std::max<int64_t>(figure.Outer().Top, target.Clip.Top);
  const int64_t bottom = std::min<int64_t>(figure.Outer().Bottom, target.Clip.Bottom);
  const bool filled = HasFill(FBrush);
  for (int64_t y = top; y < bottom; ++y) {
    const TFigureRow row = figure.Row(y);
    if (filled) detail::PaintSpan(target, FigureFill(*this), y, row.Inner0, row.Inner1);
    detail::PaintSpan(target, PenPaint(*this), y, row.Outer0, row.Inner0);
    detail::PaintSpan(target, PenPaint(*this), y, row.Inner1, row.Outer1);
  }
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  detail::RecordCall(*this, "Arc", X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  DrawArcFigure(*this, akArc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  detail::RecordCall(*this, "Pie", X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  DrawArcFigure(*this, akPie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  detail::RecordCall(*this, "Chord", X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  DrawArcFigure(*this, akChord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
  detail::RecordCall(*this, "FloodFill", X, Y, detail::TColorArgument{Color}, FillStyle);
  const TRasterTarget target = Raster(*this);
  if (target.Empty() || !HasFill(FBrush)) return;
  TSpanSet area;
  detail::FloodArea(area, target, X, Y, ColorToRGB(Color), FillStyle);
  area.Paint(target, {ColorToRGB(FBrush.Color()), pmCopy, detail::HatchPattern(FBrush.Style())});
}

TColor TCanvas::Pixels(int X, int Y) const {
  if (FTarget == nullptr || X < 0 || Y < 0 || X >= FTarget->Width() || Y >= FTarget->Height())
    return clBlack;
  return FTarget->Pixel(X, Y);
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
  detail::RecordCall(*this, "SetPixels", X, Y, detail::TColorArgument{Color});
  const TRect clip = ClipRect();
  if (FTarget != nullptr && X >= clip.Left && X < clip.Right && Y >= clip.Top && Y < clip.Bottom)
    FTarget->SetPixel(X, Y, ColorToRGB(Color));
}

uint32_t* TCanvas::ScanLine(int Y) {
  if (FTarget == nullptr || FTarget->Empty() || Y < 0 || Y >= FTarget->Height()) return nullptr;
  return FTarget->Row(Y);
}

void TCanvas::Draw(int X, int Y, const TBitmap& Source) {
  detail::RecordCall(*this, "Draw", X, Y, Source);
  const TBitmap32& pixels = Source.Pixels();
  // A picture that would end beyond the largest coordinate lies outside every bitmap.
  if (int64_t{X} + pixels.Width() > INT32_MAX || int64_t{Y} + pixels.Height() > INT32_MAX) return;
  detail::StretchPixels(Raster(*this), {X, Y, X + pixels.Width(), Y + pixels.Height()}, pixels,
                        {0, 0, pixels.Width(), pixels.Height()}, sqNearest, FCopyMode);
}

void TCanvas::StretchDraw(const TRect& Rect, const TBitmap& Source, TStretchQuality Quality) {
  detail::RecordCall(*this, "StretchDraw", Rect, Source, Quality);
  const TBitmap32& pixels = Source.Pixels();
  detail::StretchPixels(Raster(*this), Rect, pixels, {0, 0, pixels.Width(), pixels.Height()},
                        Quality, cmSrcCopy);
}

void TCanvas::CopyRect(const TRect& Dest, const TCanvas& Source, const TRect& SourceRect) {
  detail::RecordCall(*this, "CopyRect", Dest, Source, SourceRect);
  if (Source.Target() == nullptr) return;
  detail::StretchPixels(Raster(*this), Dest, *Source.Target(), SourceRect, sqNearest, FCopyMode);
}

}  // namespace zeb
