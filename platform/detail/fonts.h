// The text engine behind the canvas: fonts found through fontconfig, glyphs rendered by FreeType
// and kept in a bounded cache, text measured and drawn into a 32-bit bitmap.
//
// Fonts. The family names Arial, Times New Roman and Courier New stand for Liberation Sans, Serif
// and Mono, Tahoma and MS Sans Serif for DejaVu Sans; any other name is looked up as it is, and a
// family fontconfig does not have is drawn in DejaVu Sans. Bold and italic select the face by
// fontconfig's weight and slant.
//
// Sizes. A negative Height is the em size in pixels; a positive one is the cell height (ascent
// plus descent), the em size being the largest (in 1/64 pixel) whose cell does not exceed it;
// zero is the default size at the font's resolution. Em sizes are limited to 1..MaxEmPixels.
//
// Metrics. The advance of a character is FreeType's hinted 26.6 advance rounded to whole pixels
// (halves up); a text's width is the sum of its advances (no kerning). The ascent and the descent
// are the size's 26.6 ascender and descender rounded the same way.
//
// Pixels. Antialiased coverage a (0..255) blends the text colour C over a pixel D per channel as
// (C * a + D * (255 - a) + 127) / 255 in integers (the exact value rounded, halves up); monochrome
// glyphs set the pixels whose bit is on. Background cells, underlines and strike-outs are filled
// polygons: a pixel belongs to one when its centre lies inside (even-odd).
//
// The cache is shared by all threads behind one lock; it holds at most MaxSizedFonts sizes, and
// of each at most MaxGlyphsPerSize glyphs of MaxGlyphBytesPerSize bytes of coverage together; a
// part that reaches its bound starts afresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "platform/graphics.h"
#include "platform/point.h"

namespace zeb::detail {

inline constexpr int MaxEmPixels = 4096;
inline constexpr size_t MaxSizedFonts = 64;
inline constexpr size_t MaxGlyphsPerSize = 4096;
inline constexpr size_t MaxGlyphBytesPerSize = size_t{16} << 20;

// The characters of Text: UTF-8, and every byte that does not belong to a well-formed UTF-8
// sequence as its Windows-1252 character.
std::u32string DecodeText(std::string_view Text);

struct TTextMetrics {
  int Width = 0;
  int Ascent = 0;
  int Descent = 0;
  int Height() const { return Ascent + Descent; }
};

// The cell of Text in Font: its width and the font's ascent and descent.
TTextMetrics MeasureText(const TFont& Font, std::string_view Text);

// Draws Text in Font with the top-left corner of its cell at (X, Y), rotated by the font's
// orientation around that corner, into the pixels of Target inside Clip. With a Background
// colour the (rotated) cell is filled first. Returns the pen position after the text: the end of
// the cell's top edge, rounded to whole pixels.
TPoint DrawText(TBitmap32& Target, const TRect& Clip, const TFont& Font,
                std::optional<uint32_t> Background, int X, int Y, std::string_view Text);

// TextRect's drawing: Rect (inside Clip) filled with a Background colour when given, then Text
// drawn as DrawText does without a background, clipped to Rect and Clip.
void DrawTextInRect(TBitmap32& Target, const TRect& Clip, const TRect& Rect, const TFont& Font,
                    std::optional<uint32_t> Background, int X, int Y, std::string_view Text);

// Where a family name leads.
struct TFontFamilyInfo {
  bool Installed = false;  // fontconfig has the family, or it is one of the aliases
  bool TrueType = false;   // the file drawn for it is TrueType or OpenType (an sfnt)
  std::string File;        // that file (the fallback's for a family that is not installed)
};
TFontFamilyInfo FontFamilyInfo(std::string_view Family, bool Bold = false, bool Italic = false);

// The family names fontconfig knows and the alias names, sorted by their bytes, each once.
std::vector<std::string> FontFamilies();

}  // namespace zeb::detail
