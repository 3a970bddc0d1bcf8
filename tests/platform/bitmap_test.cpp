/*
 * Checks TBitmap32's file writers and ColorToRGB. A 5 x 3 sample holding corner colours, system
 * colours and a stray high byte is saved through each format's writer and read back with the
 * test-support readers. Each decoded pixel is then compared, channel by channel, with ColorToRGB
 * of the drawn pixel, within a per-format tolerance. A parameterised suite runs the same round
 * trip and error checks for BMP, PNG and JPEG, and separate tests cover BMP row padding for widths
 * 1 to 4 and the sizes that the bitmap or the JPEG writer refuses.
 */
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "tests/support/image_readers.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using test_support::TDecodedImage;
using test_support::TScratchFile;

// Colours are 0x00BBGGRR, with red in the low byte; the channel loop in ReadBackAsDrawn compares
// them in 8-bit steps of that layout.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

// 5 x 3 pixels: distinct colours in the corners, a system colour, a value with a stray high
// byte, and an unknown system colour.
TBitmap32 Sample() {
  TBitmap32 bitmap(5, 3, kWhite);
  bitmap.SetPixel(0, 0, kRed);
  bitmap.SetPixel(4, 0, kGreen);
  bitmap.SetPixel(0, 2, kBlue);
  bitmap.SetPixel(4, 2, 0x00123456);
  bitmap.SetPixel(2, 1, SystemColorBase + sciButtonFace);
  // ColorToRGB keeps only the low three bytes, so this pixel must read back as plain red, as the
  // ColorToRGB test checks for the same value.
  bitmap.SetPixel(1, 1, 0x7F0000FF);
  // The round trip expects whatever ColorToRGB makes of this value, because the comparison applies
  // ColorToRGB to every drawn pixel.
  bitmap.SetPixel(3, 1, SystemColorBase + 200);
  return bitmap;
}

TEST(ColorToRGB, ResolvesSystemColoursAndDropsTheHighByte) {
  EXPECT_EQ(ColorToRGB(0x00ABCDEF), 0x00ABCDEFu);
  EXPECT_EQ(ColorToRGB(0x7F0000FF), 0x000000FFu);
  EXPECT_EQ(ColorToRGB(SystemColorBase + sciWindow), 0xFFFFFFu);
  EXPECT_EQ(ColorToRGB(SystemColorBase + sciWindowText), 0x000000u);
  // The first index past the known system colours resolves to black rather than to some
  // neighbouring colour.
  EXPECT_EQ(ColorToRGB(SystemColorBase + sciSystemColorCount), 0x000000u);
  EXPECT_EQ(ColorToRGB(0xFFFFFFFF), 0x000000u);
}

struct TFileCase {
  const char* Name;
  std::function<void(const TBitmap32&, const std::string&)> Save;
  std::function<std::optional<TDecodedImage>(const std::string&)> Read;
  int Tolerance;  // per channel; JPEG is lossy
};

// Lets gtest print a case by its name in test names and failure messages instead of dumping the
// struct's bytes.
void PrintTo(const TFileCase& c, std::ostream* out) {
  *out << c.Name;
}

class BitmapFiles : public ::testing::TestWithParam<TFileCase> {};

TEST_P(BitmapFiles, ReadBackAsDrawn) {
  const TFileCase& c = GetParam();
  const TBitmap32 bitmap = Sample();
  TScratchFile file;
  c.Save(bitmap, file.Path);
  const auto image = c.Read(file.Path);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->Width, 5);
  ASSERT_EQ(image->Height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The expectation is ColorToRGB of the stored value, so a writer must resolve system colours
      // and drop high bytes exactly as ColorToRGB does.
      const uint32_t want = ColorToRGB(bitmap.Pixel(x, y)), got = image->At(x, y);
      // Each 8-bit channel is checked on its own against the tolerance: 0 for BMP and PNG, 40 for
      // JPEG even at quality 100.
      for (int shift = 0; shift < 24; shift += 8) {
        const int diff =
            static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF);
        EXPECT_LE(std::abs(diff), c.Tolerance) << c.Name << " pixel " << x << "," << y;
      }
    }
  }
}

TEST_P(BitmapFiles, EmptyBitmapAndUnwritableFileRaise) {
  const TFileCase& c = GetParam();
  TScratchFile file;
  // Both a default bitmap and a 0 x 4 one have no pixels to write, so both must raise EInOutError.
  // An unreachable folder must raise EFCreateError instead.
  EXPECT_THROW(c.Save(TBitmap32(), file.Path), EInOutError);
  EXPECT_THROW(c.Save(TBitmap32(0, 4), file.Path), EInOutError);
  EXPECT_THROW(c.Save(Sample(), "/nonexistent-folder/picture"), EFCreateError);
}

// The last argument names each instance by its format, so a failure reads as, for example,
// Formats/BitmapFiles.ReadBackAsDrawn/PNG.
INSTANTIATE_TEST_SUITE_P(
    Formats, BitmapFiles,
    ::testing::Values(
        TFileCase{"BMP", [](const TBitmap32& b, const std::string& p) { b.SaveToBMPFile(p); },
                  test_support::ReadBmp, 0},
        TFileCase{"PNG", [](const TBitmap32& b, const std::string& p) { b.SaveToPNGFile(p); },
                  test_support::ReadPng, 0},
        TFileCase{"JPEG",
                  [](const TBitmap32& b, const std::string& p) { b.SaveToJPEGFile(p, 100); },
                  test_support::ReadJpeg, 40}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TBitmap32, BmpRowsArePaddedForEveryWidth) {
  // Widths 1..4 give 3, 6, 9 and 12 bytes per row: padding of 1, 2, 3 and 0 bytes.
  for (int width = 1; width <= 4; ++width) {
    // A single blue pixel at the end of the bottom row lands right where a mishandled padding byte
    // would shift or corrupt it.
    TBitmap32 bitmap(width, 2, kGreen);
    bitmap.SetPixel(width - 1, 1, kBlue);
    TScratchFile file;
    bitmap.SaveToBMPFile(file.Path);
    const auto image = test_support::ReadBmp(file.Path);
    ASSERT_TRUE(image.has_value()) << width;
    // The whole decoded pixel vector is compared with the bitmap's, so a padding byte read as a
    // pixel displaces every pixel after it.
    EXPECT_EQ(image->Pixels, bitmap.Pixels()) << width;
  }
}

TEST(TBitmap32, RefusesImpossibleSizes) {
  // A negative width or height must raise EOutOfMemory rather than a different exception or a
  // silent empty bitmap.
  EXPECT_THROW(TBitmap32(-1, 3), EOutOfMemory);
  EXPECT_THROW(TBitmap32(3, -1), EOutOfMemory);
  // A width of 70000 is allowed for the bitmap in memory but exceeds the 65535 limit of a JPEG
  // dimension, so the writer must raise EInOutError.
  const TBitmap32 wide(70000, 1);
  TScratchFile file;
  EXPECT_THROW(wide.SaveToJPEGFile(file.Path), EInOutError);
}

}  // namespace
}  // namespace zeb
