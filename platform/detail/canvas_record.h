// How the canvas tells the active TCanvasRecorder about a call. Every public drawing method of
// TCanvas starts with RecordCall(*this, "Method", arguments...); without a recorder that costs one
// atomic load, and the arguments are formatted only while one records.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/graphics.h"

namespace zeb::detail {

bool CanvasRecording();
void AppendCanvasCall(const TCanvas& Canvas, std::string_view Method, std::string Arguments);

// A colour argument, spelled by ColorToString in the record.
struct TColorArgument {
  TColor Color;
};

void AppendArgument(std::string& Out, int Value);
void AppendArgument(std::string& Out, std::string_view Text);
void AppendArgument(std::string& Out, TColorArgument Color);
void AppendArgument(std::string& Out, const TPoint& Point);
void AppendArgument(std::string& Out, const TRect& Rect);
void AppendArgument(std::string& Out, std::span<const TPoint> Points);
void AppendArgument(std::string& Out, const TBitmap& Bitmap);
void AppendArgument(std::string& Out, const TCanvas& Canvas);

template <class T>
void AppendAny(std::string& Out, const T& Value) {
  if constexpr (std::is_enum_v<T>)
    AppendArgument(Out, static_cast<int>(static_cast<std::underlying_type_t<T>>(Value)));
  else
    AppendArgument(Out, Value);
}

template <class... Args>
void RecordCall(const TCanvas& Canvas, std::string_view Method, const Args&... Arguments) {
  if (!CanvasRecording()) return;
  std::string text;
  bool first = true;
  ((text += first ? "" : ", ", first = false, AppendAny(text, Arguments)), ...);
  AppendCanvasCall(Canvas, Method, std::move(text));
}

}  // namespace zeb::detail
