// A recorder of canvas calls, for tests of what controls draw. While a TCanvasRecorder exists,
// every drawing call of every canvas (off-screen bitmaps, printer pages, controls) is appended to
// it with its arguments and the pen, brush and font it is drawn with, colours resolved to RGB.
// One recorder is active at a time; creating a second one while the first lives raises
// EInvalidOperation. Recording is process-wide and thread-safe.
//
// A call reads as its method and arguments, "LineTo(10, 20)", "TextOut(4, 2, \"abc\")",
// "Polygon([(1, 2), (3, 4), (5, 6)])", "FillRect((0, 0, 10, 10))"; colours as ColorToString
// spells them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace zeb {

struct TRecordedPen {
  TColor Color;  // resolved
  int Width;
  TPenStyle Style;
  TPenMode Mode;
  friend bool operator==(const TRecordedPen&, const TRecordedPen&) = default;
};

struct TRecordedBrush {
  TColor Color;  // resolved
  TBrushStyle Style;
  friend bool operator==(const TRecordedBrush&, const TRecordedBrush&) = default;
};

struct TRecordedFont {
  std::string Name;
  int Height;
  TFontStyles Style;
  TColor Color;  // resolved
  int Orientation;
  friend bool operator==(const TRecordedFont&, const TRecordedFont&) = default;
};

struct TCanvasCall {
  const TCanvas* Canvas;
  std::string Method;
  std::string Arguments;
  TRecordedPen Pen;
  TRecordedBrush Brush;
  TRecordedFont Font;

  // "Method(Arguments)".
  std::string ToString() const;
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

class TCanvasRecorder {
 public:
  TCanvasRecorder();
  ~TCanvasRecorder();
  TCanvasRecorder(const TCanvasRecorder&) = delete;
  TCanvasRecorder& operator=(const TCanvasRecorder&) = delete;

  // The calls so far (a copy, taken under the recorder's lock).
  std::vector<TCanvasCall> Calls() const;
  // The calls as text, one ToString() per line, each line ending in a line feed.
  std::string Text() const;
  void Clear();
};

}  // namespace zeb
