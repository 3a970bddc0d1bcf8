/*
 * Keeps one process-wide clipboard content, a variant that is empty, a string or a bitmap, in a
 * function-local static reached through Content(). Each TClipboard method does its work inside
 * Locked, which holds the content's mutex for the whole lambda, so a read or a replacement sees
 * the variant as a whole. Storing one kind replaces the other, and Clipboard() hands out a single
 * static TClipboard.
 */
#include "platform/clipboard.h"

#include <mutex>
#include <utility>
#include <variant>

namespace zeb {

namespace {

// The content lives here, not in the (stateless) TClipboard object, so that every handle
// reaches the one clipboard of the process.
struct TClipboardContent {
  std::mutex Lock;
  std::variant<std::monostate, std::string, TBitmap32> Data;
};

TClipboardContent& Content() {
  static TClipboardContent content;
  return content;
}

template <class F>
auto Locked(F&& f) {
  TClipboardContent& content = Content();
  const std::lock_guard<std::mutex> guard(content.Lock);
  // The lambda's result is returned while the guard is still held, so a returned string or bitmap
  // is a copy taken under the lock.
  return f(content.Data);
}

}  // namespace

void TClipboard::Clear() {
  Locked([](auto& data) { data = std::monostate{}; });
}

bool TClipboard::HasText() const {
  return Locked([](const auto& data) { return std::holds_alternative<std::string>(data); });
}

std::string TClipboard::AsText() const {
  return Locked([](const auto& data) {
    const auto* text = std::get_if<std::string>(&data);
    return text ? *text : std::string();
  });
}

void TClipboard::SetAsText(std::string Text) {
  Locked([&](auto& data) { data = std::move(Text); });
}

bool TClipboard::HasBitmap() const {
  return Locked([](const auto& data) { return std::holds_alternative<TBitmap32>(data); });
}

// The optional is built from *bitmap, so the caller gets its own bitmap, not the one held.
std::optional<TBitmap32> TClipboard::Bitmap() const {
  return Locked([](const auto& data) -> std::optional<TBitmap32> {
    const auto* bitmap = std::get_if<TBitmap32>(&data);
    if (bitmap == nullptr) return std::nullopt;
    return *bitmap;
  });
}

void TClipboard::SetBitmap(TBitmap32 Bitmap) {
  Locked([&](auto& data) { data = std::move(Bitmap); });
}

TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

}  // namespace zeb
