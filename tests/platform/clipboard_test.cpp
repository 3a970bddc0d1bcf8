/*
 * Checks the process-wide clipboard: setting text or a bitmap replaces whatever was held, and a
 * separately constructed TClipboard sees and clears the same content.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(TClipboard, HoldsTextOrBitmapAndNewContentReplacesTheOld) {
  TClipboard& clipboard = Clipboard();
  clipboard.SetAsText("hello");
  EXPECT_TRUE(clipboard.HasText());
  EXPECT_FALSE(clipboard.HasBitmap());
  EXPECT_EQ(clipboard.AsText(), "hello");
  EXPECT_EQ(clipboard.Bitmap(), std::nullopt);

  const TBitmap32 bitmap(2, 3, 0x123456);
  clipboard.SetBitmap(bitmap);
  EXPECT_FALSE(clipboard.HasText());
  // Once a bitmap replaces the text, AsText yields an empty string rather than failing.
  EXPECT_EQ(clipboard.AsText(), "");
  ASSERT_TRUE(clipboard.HasBitmap());
  EXPECT_EQ(clipboard.Bitmap(), bitmap);

  // Every handle reaches the one clipboard of the process.
  TClipboard other;
  EXPECT_EQ(other.Bitmap(), bitmap);
  other.Clear();
  EXPECT_FALSE(clipboard.HasBitmap());
  EXPECT_FALSE(clipboard.HasText());
}

}  // namespace
}  // namespace zeb
