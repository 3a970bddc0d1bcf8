// Integer points and rectangles of the host toolkit, in pixels or grid units. A rectangle's right
// and bottom edges lie outside it (the host's pixel rule), so Right - Left is its width.
#pragma once

#include <cstdint>

namespace zeb {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace zeb
