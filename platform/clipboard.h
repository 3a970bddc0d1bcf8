// The host's clipboard as the stand-in offers it: one process-wide clipboard holding either a
// text or a bitmap (putting one replaces whatever it held before). Safe to use from several
// threads; every call sees the clipboard as a whole.
#pragma once

#include <optional>
#include <string>

#include "platform/bitmap.h"

namespace zeb {

class TClipboard {
 public:
  void Clear();

  bool HasText() const;
  // The text held, or an empty string when the clipboard holds none.
  std::string AsText() const;
  void SetAsText(std::string Text);

  bool HasBitmap() const;
  // A copy of the bitmap held, or std::nullopt when the clipboard holds none.
  std::optional<TBitmap32> Bitmap() const;
  void SetBitmap(TBitmap32 Bitmap);
};

// The process-wide clipboard.
TClipboard& Clipboard();

}  // namespace zeb
