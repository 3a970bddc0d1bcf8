#include "platform/graphics.h"

#include <cmath>

namespace zeb {

namespace {

// The pixel height of a font of Points points at PixelsPerInch (negative: the em size).
int HeightOfPoints(int Points, int PixelsPerInch) {
  return -static_cast<int>(std::lrint(static_cast<double>(Points) * PixelsPerInch / 72));
}

}  // namespace

void TPen::SetWidth(int Value) {
  Store(FWidth, Value < 1 ? 1 : Value);
}

void TPen::Assign(TPersistent* Source) {
  if (auto* pen = dynamic_cast<TPen*>(Source)) {
    FColor = pen->FColor;
    FWidth = pen->FWidth;
    FStyle = pen->FStyle;
    FMode = pen->FMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
  if (FColor == Value && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* brush = dynamic_cast<TBrush*>(Source)) {
    FColor = brush->FColor;
    FStyle = brush->FStyle;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

TFont::TFont() : FHeight(HeightOfPoints(DefaultSize, DefaultPixelsPerInch)) {}

int TFont::Size() const {
  // A negative height is the em size; a positive one the cell, taken as the em size as well.
  const int pixels = FHeight < 0 ? -FHeight : FHeight;
  return static_cast<int>(std::lrint(static_cast<double>(pixels) * 72 / FPixelsPerInch));
}

void TFont::SetSize(int Points) {
  Store(FHeight, HeightOfPoints(Points, FPixelsPerInch));
}

void TFont::SetPixelsPerInch(int Value) {
  if (Value > 0) FPixelsPerInch = Value;
}

void TFont::Assign(TPersistent* Source) {
  if (auto* font = dynamic_cast<TFont*>(Source)) {
    // A font of another resolution keeps its size in points, not in pixels.
    FName = font->FName;
    FHeight = font->FPixelsPerInch == FPixelsPerInch ? font->FHeight
                                                     : HeightOfPoints(font->Size(), FPixelsPerInch);
    FStyle = font->FStyle;
    FColor = font->FColor;
    FOrientation = font->FOrientation;
    FQuality = font->FQuality;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

}  // namespace zeb
