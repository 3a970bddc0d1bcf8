// The text methods of the canvas: thin wrappers over the text engine (platform/detail/fonts.h)
// with the canvas's target, clip rectangle, brush and font.
#include <optional>

#include "platform/detail/canvas_record.h"
#include "platform/detail/fonts.h"
#include "platform/graphics.h"

namespace zeb {

namespace {

// The cell background: the brush colour when the brush is solid.
std::optional<uint32_t> CellBackground(const TBrush& Brush) {
  if (Brush.Style() != bsSolid) return std::nullopt;
  return Brush.Color();
}

}  // namespace

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
  detail::RecordCall(*this, "TextOut", X, Y, Text);
  // Without a target nothing is drawn, but the pen still moves past the text.
  TBitmap32 none;
  TBitmap32& target = FTarget ? *FTarget : none;
  FPenPos = detail::DrawText(target, FTarget ? ClipRect() : TRect{}, FFont, CellBackground(FBrush),
                             X, Y, Text);
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, std::string_view Text) {
  detail::RecordCall(*this, "TextRect", Rect, X, Y, Text);
  if (FTarget)
    detail::DrawTextInRect(*FTarget, ClipRect(), Rect, FFont, CellBackground(FBrush), X, Y, Text);
}

int TCanvas::TextWidth(std::string_view Text) const {
  return detail::MeasureText(FFont, Text).Width;
}

int TCanvas::TextHeight(std::string_view Text) const {
  return detail::MeasureText(FFont, Text).Height();
}

TSize TCanvas::TextExtent(std::string_view Text) const {
  const detail::TTextMetrics metrics = detail::MeasureText(FFont, Text);
  return {metrics.Width, metrics.Height()};
}

}  // namespace zeb
