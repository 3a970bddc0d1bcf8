/*
 * Keeps the one live recording behind an atomic pointer: a TCanvasRecorder installs a fresh
 * TRecording only when none is installed, and its destructor swaps in null and frees it.
 * AppendCanvasCall stores one call with the canvas's pen, brush and font as they are at that
 * moment. The AppendArgument overloads build that call's argument text, and CanvasRecording gives
 * a quick check. Appends, reads and Clear all take the recording's mutex.
 */
#include "platform/recorder.h"

#include <atomic>
#include <mutex>

#include "platform/detail/canvas_record.h"

namespace zeb {

namespace {

struct TRecording {
  std::mutex Lock;
  std::vector<TCanvasCall> Calls;
};

std::atomic<TRecording*> ActiveRecording{nullptr};

TRecordedPen RecordedPen(const TPen& Pen) {
  return {ColorToRGB(Pen.Color()), Pen.Width(), Pen.Style(), Pen.Mode()};
}

TRecordedBrush RecordedBrush(const TBrush& Brush) {
  return {ColorToRGB(Brush.Color()), Brush.Style()};
}

TRecordedFont RecordedFont(const TFont& Font) {
  return {Font.Name(), Font.Height(), Font.Style(), ColorToRGB(Font.Color()), Font.Orientation()};
}

TRecording& Active() {
  // Dereferences without a check: its callers are recorder members, and a constructed recorder's
  // recording stays installed until its destructor runs.
  return *ActiveRecording.load();
}

}  // namespace

std::string TCanvasCall::ToString() const {
  return Method + "(" + Arguments + ")";
}

TCanvasRecorder::TCanvasRecorder() {
  TRecording* expected = nullptr;
  auto* recording = new TRecording;
  // On failure the new recording is freed here, because a constructor that throws runs no
  // destructor, and the other recorder's recording must stay installed.
  if (!ActiveRecording.compare_exchange_strong(expected, recording)) {
    delete recording;
    throw EInvalidOperation("TCanvasRecorder: another recorder is active");
  }
}

TCanvasRecorder::~TCanvasRecorder() {
  delete ActiveRecording.exchange(nullptr);
}

std::vector<TCanvasCall> TCanvasRecorder::Calls() const {
  std::lock_guard guard(Active().Lock);
  return Active().Calls;
}

std::string TCanvasRecorder::Text() const {
  std::string text;
  // Formats a copy, so the lock is not held while the text is built.
  for (const TCanvasCall& call : Calls()) text += call.ToString() + "\n";
  return text;
}

void TCanvasRecorder::Clear() {
  std::lock_guard guard(Active().Lock);
  Active().Calls.clear();
}

namespace detail {

bool CanvasRecording() {
  // Relaxed is enough for a hint; AppendCanvasCall loads the pointer again and returns if it is
  // null.
  return ActiveRecording.load(std::memory_order_relaxed) != nullptr;
}

void AppendCanvasCall(const TCanvas& Canvas, std::string_view Method, std::string Arguments) {
  TRecording* recording = ActiveRecording.load();
  if (recording == nullptr) return;
  // The call, with copies of the method name and the drawing tools, is built before locking, so
  // the lock covers only the push_back.
  TCanvasCall call{&Canvas,
                   std::string(Method),
                   std::move(Arguments),
                   RecordedPen(Canvas.Pen()),
                   RecordedBrush(Canvas.Brush()),
                   RecordedFont(Canvas.Font())};
  std::lock_guard guard(recording->Lock);
  recording->Calls.push_back(std::move(call));
}

void AppendArgument(std::string& Out, int Value) {
  Out += std::to_string(Value);
}

void AppendArgument(std::string& Out, std::string_view Text) {
  Out += '"';
  Out += Text;
  Out += '"';
}

void AppendArgument(std::string& Out, TColorArgument Color) {
  Out += ColorToString(Color.Color);
}

void AppendArgument(std::string& Out, const TPoint& Point) {
  Out += "(" + std::to_string(Point.X) + ", " + std::to_string(Point.Y) + ")";
}

void AppendArgument(std::string& Out, const TRect& Rect) {
  Out += "(" + std::to_string(Rect.Left) + ", " + std::to_string(Rect.Top) + ", " +
         std::to_string(Rect.Right) + ", " + std::to_string(Rect.Bottom) + ")";
}

void AppendArgument(std::string& Out, std::span<const TPoint> Points) {
  Out += '[';
  for (size_t i = 0; i < Points.size(); ++i) {
    if (i > 0) Out += ", ";
    AppendArgument(Out, Points[i]);
  }
  Out += ']';
}

void AppendArgument(std::string& Out, const TBitmap& Bitmap) {
  Out += "bitmap " + std::to_string(Bitmap.Width()) + "x" + std::to_string(Bitmap.Height());
}

void AppendArgument(std::string& Out, const TCanvas& Canvas) {
  const TBitmap32* target = Canvas.Target();
  Out += target
             ? "canvas " + std::to_string(target->Width()) + "x" + std::to_string(target->Height())
             : std::string("canvas");
}

}  // namespace detail

}  // namespace zeb
