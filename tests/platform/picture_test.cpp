// TBitmap with its picture files and named resources, the file readers behind it, and the
// printer's PNG and PDF output. Pictures are read back by independent decoders (libpng, libjpeg,
// zlib) where the platform writes them; BMP inputs are built byte by byte here.
#include <png.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>

#include <jpeglib.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/detail/picture_files.h"
#include "platform/exceptions.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/stream.h"
#include "tests/support/image_readers.h"
#include "tests/support/scratch.h"
#include "tests/support/zlib_crc.h"

namespace zeb {
namespace {

using test_support::ReadFileBytes;
using test_support::TScratchDir;
using test_support::TScratchFile;
using test_support::WriteFileBytes;

// Packs red into the low byte, then green and then blue, the layout the expected pixel values use.
constexpr uint32_t RGB(uint32_t R, uint32_t G, uint32_t B) {
  return R | G << 8 | B << 16;
}

// Appends the low 16 bits in little-endian order, the byte order of BMP headers.
void Put16(std::string& Out, uint32_t V) {
  Out += static_cast<char>(V & 0xFF);
  Out += static_cast<char>((V >> 8) & 0xFF);
}

// The low half goes first, so the whole 32-bit value is little-endian too.
void Put32(std::string& Out, uint32_t V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// Builds raw bytes from ints. Values from 128 to 255 become the same byte through the char
// conversion.
std::string Bytes(std::initializer_list<int> Values) {
  std::string out;
  for (const int v : Values) out += static_cast<char>(v);
  return out;
}

// A BMP file: file header, information header (12, 40 or 124 bytes), the masks after a 40-byte
// header when Masks is set, the palette and the pixel bytes as given.
struct TBmpLayout {
  // 12 selects the core header, which has 16-bit width and height. Any other value writes the 40
  // standard fields, then zero padding up to this size.
  uint32_t HeaderSize = 40;
  int32_t Width = 1;
  int32_t Height = 1;
  uint16_t Bits = 24;
  uint32_t Compression = 0;
  uint32_t ColorsUsed = 0;
  // Written right after the 40 standard fields. With a 124-byte header they fall inside it; with a
  // 40-byte header they lengthen it.
  std::vector<uint32_t> Masks = {};
  std::string Palette = {};
  std::string Pixels = {};
  int64_t PixelOffset = -1;  // -1: right after the palette
};

// Assembles the 14-byte file header, the information header, the palette and the pixels in that
// order. The image-size field holds the pixel byte count, and the pixel offset points where the
// pixels really start unless PixelOffset overrides it.
std::string BmpFile(const TBmpLayout& s) {
  std::string info;
  Put32(info, s.HeaderSize);
  if (s.HeaderSize == 12) {
    // The core header keeps only the low 16 bits of each dimension.
    Put16(info, static_cast<uint32_t>(s.Width));
    Put16(info, static_cast<uint32_t>(s.Height));
    Put16(info, 1);
    Put16(info, s.Bits);
  } else {
    Put32(info, static_cast<uint32_t>(s.Width));
    Put32(info, static_cast<uint32_t>(s.Height));
    Put16(info, 1);
    Put16(info, s.Bits);
    Put32(info, s.Compression);
    Put32(info, static_cast<uint32_t>(s.Pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, s.ColorsUsed);
    Put32(info, 0);
    for (const uint32_t mask : s.Masks) Put32(info, mask);
    // Pads a 124-byte header past its masks with zeros. A longer info, such as 40 bytes plus three
    // masks, stays whole.
    info.resize(std::max<size_t>(info.size(), s.HeaderSize), '\0');
  }
  const size_t offset = 14 + info.size() + s.Palette.size();
  std::string file = "BM";
  // The file-size field counts everything from "BM" to the last pixel byte.
  Put32(file, static_cast<uint32_t>(offset + s.Pixels.size()));
  Put32(file, 0);
  // A given PixelOffset is written as it stands, even if it points past the file or into the
  // header, which the hostile cases need.
  Put32(file, static_cast<uint32_t>(s.PixelOffset < 0 ? offset : s.PixelOffset));
  return file + info + s.Palette + s.Pixels;
}

// Palette entries as the file stores them: B, G, R and a reserved byte (or B, G, R).
std::string Palette(std::initializer_list<uint32_t> Colors, bool Core = false) {
  std::string out;
  for (const uint32_t c : Colors) {
    out += Bytes({static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                  static_cast<int>(c & 0xFF)});
    // Core headers use three-byte palette entries without the reserved byte.
    if (!Core) out += '\0';
  }
  return out;
}

// Three distinct colours to fill palettes with. kBlack is what an index beyond the colours used
// decodes to.
constexpr uint32_t C0 = RGB(10, 20, 30), C1 = RGB(200, 100, 50), C2 = RGB(1, 2, 3);
constexpr uint32_t kBlack = 0;

// Decodes a file held in memory with detail::ReadPicture, so the BMP cases need no scratch file.
detail::TLoadedPicture Load(const std::string& File) {
  return detail::ReadPicture(std::span(reinterpret_cast<const uint8_t*>(File.data()), File.size()),
                             "test");
}

struct TBmpCase {
  const char* Name;
  TBmpLayout Layout;
  // The expected size after decoding, positive even for a top-down file with a negative height.
  int Width, Height;
  std::vector<uint32_t> Pixels;  // rows top to bottom
  // The pixel format the reader reports, which follows the file's depth.
  TPixelFormat Format;
};

// Lets gtest name a case by its Name instead of dumping its bytes.
void PrintTo(const TBmpCase& c, std::ostream* out) {
  *out << c.Name;
}

class BmpDepths : public ::testing::TestWithParam<TBmpCase> {};

// Decodes each hand-built file and compares every pixel, rows top to bottom, and the reported
// format.
TEST_P(BmpDepths, DecodeToTheirPixelsAndFormat) {
  const TBmpCase& c = GetParam();
  const detail::TLoadedPicture picture = Load(BmpFile(c.Layout));
  ASSERT_EQ(picture.Pixels.Width(), c.Width);
  ASSERT_EQ(picture.Pixels.Height(), c.Height);
  EXPECT_EQ(picture.Pixels.Pixels(), c.Pixels);
  EXPECT_EQ(picture.Format, c.Format);
}

// Rows are listed bottom-up as stored unless the height is negative.
INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpDepths,
    ::testing::Values(
        TBmpCase{"Palette1",
                 {.Width = 3,
                  .Height = 2,
                  .Bits = 1,
                  .Palette = Palette({C0, C1}),
                  .Pixels = Bytes({0xA0, 0, 0, 0, 0x60, 0, 0, 0})},
                 3,
                 2,
                 {C0, C1, C1, C1, C0, C1},
                 pf1bit},
        // Two colours used; index 2 lies beyond them and reads black.
        TBmpCase{"Palette4ShortPalette",
                 {.Width = 3,
                  .Height = 1,
                  .Bits = 4,
                  .ColorsUsed = 2,
                  .Palette = Palette({C0, C1}),
                  .Pixels = Bytes({0x10, 0x20, 0, 0})},
                 3,
                 1,
                 {C1, C0, kBlack},
                 pf4bit},
        TBmpCase{"Palette8TopDown",
                 {.Width = 2,
                  .Height = -2,
                  .Bits = 8,
                  .ColorsUsed = 3,
                  .Palette = Palette({C0, C1, C2}),
                  .Pixels = Bytes({2, 1, 0, 0, 0, 2, 0, 0})},
                 2,
                 2,
                 {C2, C1, C0, C2},
                 pf8bit},
        TBmpCase{"CoreHeaderPalette1",
                 {.HeaderSize = 12,
                  .Width = 2,
                  .Height = 1,
                  .Bits = 1,
                  .Palette = Palette({C0, C1}, true),
                  .Pixels = Bytes({0x40, 0, 0, 0})},
                 2,
                 1,
                 {C0, C1},
                 pf1bit},
        TBmpCase{"CoreHeader24",
                 {.HeaderSize = 12,
                  .Width = 1,
                  .Height = 2,
                  .Bits = 24,
                  .Pixels = Bytes({9, 8, 7, 0, 3, 2, 1, 0})},
                 1,
                 2,
                 {RGB(1, 2, 3), RGB(7, 8, 9)},
                 pf24bit},
        // Bottom row: an absolute run [1 2 1] (padded), one pixel 2, end of line; the middle
        // row is skipped by a delta of (1, 1), then two pixels 1 and the end of the picture.
        TBmpCase{"Rle8DeltaAndEndCodes",
                 {.Width = 4,
                  .Height = 3,
                  .Bits = 8,
                  .Compression = 1,
                  .ColorsUsed = 3,
                  .Palette = Palette({C0, C1, C2}),
                  .Pixels = Bytes({0, 3, 1, 2, 1, 0, 1, 2, 0, 0, 0, 2, 1, 1, 2, 1, 0, 1})},
                 4,
                 3,
                 {C0, C1, C1, C0, C0, C0, C0, C0, C1, C2, C1, C2},
                 pf8bit},
        // Bottom row: five pixels alternating the nibbles 1 and 2; top row: a delta of (1, 0)
        // and an absolute run of the three nibbles 2, 1, 0.
        TBmpCase{"Rle4DeltaAndAbsoluteRun",
                 {.Width = 5,
                  .Height = 2,
                  .Bits = 4,
                  .Compression = 2,
                  .ColorsUsed = 3,
                  .Palette = Palette({C0, C1, C2}),
                  .Pixels = Bytes({5, 0x12, 0, 0, 0, 2, 1, 0, 0, 3, 0x21, 0x00, 0, 1})},
                 5,
                 2,
                 {C0, C2, C1, C0, C0, C1, C2, C1, C2, C1},
                 pf4bit},
        // 5-5-5: 16 of 31 scales to round(16 * 255 / 31) = 132.
        TBmpCase{"Rgb555",
                 {.Width = 3,
                  .Height = 1,
                  .Bits = 16,
                  .Pixels = Bytes({0x00, 0x7C, 0xFF, 0x03, 0x10, 0x42, 0, 0})},
                 3,
                 1,
                 {RGB(255, 0, 0), RGB(0, 255, 255), RGB(132, 132, 132)},
                 pf16bit},
        // 5-6-5 masks: green 32 of 63 is round(32 * 255 / 63) = 130.
        TBmpCase{"Bitfields565",
                 {.Width = 2,
                  .Height = 1,
                  .Bits = 16,
                  .Compression = 3,
                  .Masks = {0xF800, 0x07E0, 0x001F},
                  .Pixels = Bytes({0x00, 0xF8, 0x10, 0x04})},
                 2,
                 1,
                 {RGB(255, 0, 0), RGB(0, 130, 132)},
                 pf16bit},
        TBmpCase{"Rgb32TopDown",
                 {.Width = 2,
                  .Height = -2,
                  .Bits = 32,
                  .Pixels = Bytes({3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 0, 12, 11, 10, 0})},
                 2,
                 2,
                 {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)},
                 pf32bit},
        // A 124-byte header whose masks put red in the lowest byte.
        TBmpCase{"V5BitfieldsRedLow",
                 {.HeaderSize = 124,
                  .Width = 1,
                  .Height = 1,
                  .Bits = 32,
                  .Compression = 3,
                  .Masks = {0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000},
                  .Pixels = Bytes({10, 20, 30, 99})},
                 1,
                 1,
                 {RGB(10, 20, 30)},
                 pf32bit}),
    [](const auto& info) { return std::string(info.param.Name); });

// A picture with distinct, smoothly varying colours.
TBitmap32 Gradient(int Width, int Height) {
  // Each channel is linear in x and y: red grows with x, green with y, and blue falls with both.
  // At 16 by 16 every value stays within a byte; for example, blue at (15, 15) is 200 - 60 - 45 =
  // 95.
  TBitmap32 bitmap(Width, Height);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      bitmap.SetPixel(x, y, RGB(40 + 8 * x, 60 + 6 * y, 200 - 4 * x - 3 * y));
    }
  }
  return bitmap;
}

// The largest difference in any colour byte of any pixel, ignoring the top byte. A's pixel count
// drives the loop, so B must have at least as many pixels.
int MaxChannelDifference(const TBitmap32& A, const TBitmap32& B) {
  int worst = 0;
  for (size_t i = 0; i < A.Pixels().size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int a = static_cast<int>(A.Pixels()[i] >> shift & 0xFF);
      const int b = static_cast<int>(B.Pixels()[i] >> shift & 0xFF);
      worst = std::max(worst, std::abs(a - b));
    }
  }
  return worst;
}

// JPEG at the writer's default quality 95 without chroma subsampling stays within 4 levels per
// channel on this gradient; BMP and PNG are exact.
TEST(TBitmapFiles, RoundTripEveryFormatByExtension) {
  struct TCase {
    const char* Extension;
    int Tolerance;
  };
  // Mixed-case extensions check that the file format is chosen regardless of case. Only JPEG,
  // which is lossy, gets a tolerance.
  for (const TCase c : {TCase{".bmp", 0}, TCase{".PNG", 0}, TCase{".jpg", 4}, TCase{".JpEg", 4}}) {
    TScratchDir dir;
    const std::string path = dir.PathOf(std::string("picture") + c.Extension);
    // The bitmap starts at 1 by 1 and takes its size from the gradient assigned to its pixels.
    TBitmap saved(1, 1);
    saved.Pixels() = Gradient(16, 12);
    saved.SaveToFile(path);
    TBitmap loaded;
    // Setting pf1bit first shows that loading replaces the pixel format with the one the file
    // gives.
    loaded.SetPixelFormat(pf1bit);
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.Width(), 16) << c.Extension;
    ASSERT_EQ(loaded.Height(), 12) << c.Extension;
    EXPECT_LE(MaxChannelDifference(loaded.Pixels(), saved.Pixels()), c.Tolerance) << c.Extension;
    EXPECT_EQ(loaded.PixelFormat(), pf24bit) << c.Extension;
    // Loading replaces the pixels, and the canvas must still draw into them afterwards.
    EXPECT_EQ(loaded.Canvas().Target(), &loaded.Pixels()) << c.Extension;
  }
}

TEST(TBitmapFiles, UnknownExtensionRaises) {
  TScratchDir dir;
  const TBitmap bitmap(2, 2);
  // No extension, a known extension that is not last, and a .png that names a folder all count as
  // unknown.
  for (const char* name : {"picture.gif", "picture", "picture.bmp.txt", "dir.png/picture"}) {
    EXPECT_THROW(bitmap.SaveToFile(dir.PathOf(name)), EInOutError) << name;
  }
}

TEST(TBitmap, SizesAreWhiteAndKeepTheCanvas) {
  const TBitmap empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.PixelFormat(), pf24bit);
  TBitmap bitmap(3, 2);
  // A new bitmap is filled with white.
  EXPECT_EQ(bitmap.Pixels(), TBitmap32(3, 2, clWhite));
  TCanvas* canvas = &bitmap.Canvas();
  bitmap.Canvas().Pen().SetColor(clRed);
  bitmap.Canvas().Brush().SetColor(clBlue);
  bitmap.Pixels().SetPixel(0, 0, clGreen);
  // Resizing refills the whole bitmap with white and drops the green pixel. The canvas object and
  // its pen and brush colours survive the resize.
  bitmap.SetSize(5, 4);
  EXPECT_EQ(bitmap.Pixels(), TBitmap32(5, 4, clWhite));
  EXPECT_EQ(&bitmap.Canvas(), canvas);
  EXPECT_EQ(bitmap.Canvas().Target(), &bitmap.Pixels());
  EXPECT_EQ(bitmap.Canvas().Pen().Color(), clRed);
  EXPECT_EQ(bitmap.Canvas().Brush().Color(), clBlue);
}

TEST(TBitmap, AssignCopiesPixelsAndFormat) {
  TBitmap source(2, 3);
  source.Pixels().SetPixel(1, 2, clRed);
  source.SetPixelFormat(pf8bit);
  TBitmap copy;
  // Assign takes the source by pointer.
  copy.Assign(&source);
  EXPECT_EQ(copy.Pixels(), source.Pixels());
  EXPECT_EQ(copy.PixelFormat(), pf8bit);
  EXPECT_EQ(copy.Canvas().Target(), &copy.Pixels());
  // The copy keeps white at (0, 0) after the source changes, so Assign copies the pixels instead
  // of sharing them.
  source.Pixels().SetPixel(0, 0, clBlue);
  EXPECT_EQ(copy.Pixels().Pixel(0, 0), clWhite);
}

// ---------------------------------------------------------------------------------------------
// PNG and JPEG of the kinds the platform does not write, made by libpng and libjpeg.

void WritePngRgba(const std::string& Path, int Width, int Height, uint32_t Format,
                  const std::vector<uint8_t>& Samples) {
  // Uses libpng's simplified API. A row stride of 0 lets libpng derive the stride from the width
  // and the format.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(Width);
  image.height = static_cast<png_uint_32>(Height);
  image.format = Format;
  // ASSERT only returns from this helper, so a failed write shows up as a failure here, and the
  // caller then fails to load the file.
  ASSERT_TRUE(png_image_write_to_file(&image, Path.c_str(), 0, Samples.data(), 0, nullptr));
}

TEST(TBitmapFiles, PngAlphaIsCompositedOverWhite) {
  TScratchDir dir;
  const std::string path = dir.PathOf("alpha.png");
  // Opaque red, transparent blue, black at 128/255: 255 * 127 / 255 rounds to 127.
  WritePngRgba(path, 3, 1, PNG_FORMAT_RGBA, {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 128});
  TBitmap bitmap;
  bitmap.LoadFromFile(path);
  EXPECT_EQ(bitmap.Pixels().Pixels(),
            (std::vector<uint32_t>{RGB(255, 0, 0), RGB(255, 255, 255), RGB(127, 127, 127)}));
  // A file with an alpha channel is reported as 32-bit, even though the composited pixels come out
  // opaque.
  EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
}

TEST(TBitmapFiles, PngGreyBecomesRgb) {
  TScratchDir dir;
  const std::string path = dir.PathOf("grey.png");
  // One grey sample per pixel.
  WritePngRgba(path, 3, 1, PNG_FORMAT_GRAY, {0, 77, 255});
  TBitmap bitmap;
  bitmap.LoadFromFile(path);
  EXPECT_EQ(bitmap.Pixels().Pixels(),
            (std::vector<uint32_t>{RGB(0, 0, 0), RGB(77, 77, 77), RGB(255, 255, 255)}));
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
}

// A uniform JPEG of Sample.size() samples per pixel in ColorSpace, with the scans given (the
// default: one sequential scan).
void WriteUniformJpeg(const std::string& Path, int Size, J_COLOR_SPACE ColorSpace,
                      std::vector<uint8_t> Sample, const std::vector<jpeg_scan_info>& Scans = {}) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  std::FILE* file = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_stdio_dest(&cinfo, file);
  // A square picture, Size pixels on each side.
  cinfo.image_width = cinfo.image_height = static_cast<JDIMENSION>(Size);
  cinfo.input_components = static_cast<int>(Sample.size());
  cinfo.in_color_space = ColorSpace;
  jpeg_set_defaults(&cinfo);
  // Quality 100 keeps the uniform colour close to the sample. TRUE restricts the quantisation
  // tables to baseline values.
  jpeg_set_quality(&cinfo, 100, TRUE);
  // Custom scans make the file progressive. libjpeg reads them during compression, and Scans stays
  // alive until jpeg_finish_compress.
  if (!Scans.empty()) {
    cinfo.scan_info = Scans.data();
    cinfo.num_scans = static_cast<int>(Scans.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row;
  // Every row is identical: Size copies of Sample.
  for (int x = 0; x < Size; ++x) row.insert(row.end(), Sample.begin(), Sample.end());
  // Feeds the same row until libjpeg has all image_height scan lines.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

// A progressive grey JPEG of 127 scans: the DC coefficients, then each AC coefficient alone,
// first without its lowest bit and then that bit.
std::string JpegOf127Scans() {
  // Each entry is {components, indices, Ss, Se, Ah, Al}. Scan 0 holds the DC coefficient at full
  // precision. Scan k handles coefficient k alone with Al = 1, and scan 63 + k refines it with Ah
  // = 1, Al = 0.
  std::vector<jpeg_scan_info> scans(127);
  scans[0] = {1, {0}, 0, 0, 0, 0};
  for (int k = 1; k <= 63; ++k) {
    scans[static_cast<size_t>(k)] = {1, {0}, k, k, 0, 1};
    scans[static_cast<size_t>(63 + k)] = {1, {0}, k, k, 1, 0};
  }
  // The bytes are read while the scratch folder is still in scope.
  TScratchDir dir;
  const std::string path = dir.PathOf("scans.jpg");
  WriteUniformJpeg(path, 8, JCS_GRAYSCALE, {90}, scans);
  return ReadFileBytes(path);
}

// CMYK as libjpeg writes it carries an Adobe marker, so its samples are read as inverted ink:
// (255, 128, 0, 200) gives R = 255 * 200 / 255, G = 128 * 200 / 255 = 100, B = 0.
TEST(TBitmapFiles, JpegGreyAndCmykBecomeRgb) {
  struct TCase {
    const char* Name;
    J_COLOR_SPACE Space;
    std::vector<uint8_t> Sample;
    uint32_t Expected;
  };
  const TCase cases[] = {{"grey", JCS_GRAYSCALE, {90}, RGB(90, 90, 90)},
                         {"cmyk", JCS_CMYK, {255, 128, 0, 200}, RGB(200, 100, 0)}};
  for (const TCase& c : cases) {
    TScratchDir dir;
    const std::string path = dir.PathOf("picture.jpg");
    WriteUniformJpeg(path, 8, c.Space, c.Sample);
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit) << c.Name;
    // Two levels of tolerance cover JPEG rounding, even at quality 100.
    EXPECT_LE(MaxChannelDifference(bitmap.Pixels(), TBitmap32(8, 8, c.Expected)), 2) << c.Name;
  }
}

// ---------------------------------------------------------------------------------------------
// Hostile files: each raises EInOutError naming the format and leaves the bitmap as it was.

std::string SavedBytes(void (TBitmap32::*Save)(const std::string&) const) {
  // Saves a 16 by 16 gradient with the given TBitmap32 member and returns the bytes, so the
  // hostile cases can start from a valid file.
  TScratchDir dir;
  const std::string path = dir.PathOf("picture");
  (Gradient(16, 16).*Save)(path);
  return ReadFileBytes(path);
}

std::string SavedJpeg() {
  TScratchDir dir;
  const std::string path = dir.PathOf("picture.jpg");
  Gradient(16, 16).SaveToJPEGFile(path);
  return ReadFileBytes(path);
}

// The PNG with its header's width and height replaced (and the header's CRC made right).
std::string PngOfSize(uint32_t Width, uint32_t Height) {
  // A PNG starts with an 8-byte signature, then the IHDR chunk. Its length sits at offset 8, its
  // type at 12, the width at 16 and the height at 20.
  std::string png = SavedBytes(&TBitmap32::SaveToPNGFile);
  std::string size;
  for (const uint32_t v : {Width, Height}) {
    // Most significant byte first, as PNG stores integers.
    for (int shift = 24; shift >= 0; shift -= 8) size += static_cast<char>(v >> shift & 0xFF);
  }
  png.replace(16, 8, size);
  // The IHDR CRC covers the 4 type bytes and the 13 data bytes, so 17 bytes from offset 12, and it
  // is stored at 29.
  const uint32_t crc = test_support::ZlibCrc32(std::string_view(png).substr(12, 17));
  // With the CRC rewritten to match, the file fails on its dimensions instead of on a corrupt
  // chunk.
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i) & 0xFF);
  return png;
}

// An 8-bit RLE picture with two palette colours around the given data, 2 by 1 pixels unless stated
// otherwise.
TBmpLayout Rle8(std::string Data, int Width = 2, int Height = 1) {
  return {.Width = Width,
          .Height = Height,
          .Bits = 8,
          .Compression = 1,
          .ColorsUsed = 2,
          .Palette = Palette({C0, C1}),
          .Pixels = std::move(Data)};
}

struct THostileCase {
  const char* Name;
  // Called only when the test runs, so the cases that save a picture first do that work inside the
  // test.
  std::function<std::string()> File;
  const char* Prefix;        // the message's start
  const char* Problem = "";  // a part of the message
};

void PrintTo(const THostileCase& c, std::ostream* out) {
  *out << c.Name;
}

class HostileFiles : public ::testing::TestWithParam<THostileCase> {};

// Starts from a bitmap with a red pixel and pf8bit, so any partial change left by a failed load
// shows.
TEST_P(HostileFiles, RaiseAndLeaveTheBitmapUnchanged) {
  const THostileCase& c = GetParam();
  // The bytes go into a scratch file because LoadFromFile reads a path.
  TScratchFile file(c.File());
  TBitmap bitmap(3, 2);
  bitmap.Pixels().SetPixel(1, 1, clRed);
  bitmap.SetPixelFormat(pf8bit);
  const TBitmap32 before = bitmap.Pixels();
  try {
    bitmap.LoadFromFile(file.Path);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& error) {
    // rfind at position 0 checks that the message starts with Prefix.
    EXPECT_EQ(std::string(error.what()).rfind(c.Prefix, 0), 0u) << error.what();
    // An empty Problem is found in every message, so only cases that set it check more than the
    // prefix.
    EXPECT_NE(std::string(error.what()).find(c.Problem), std::string::npos) << error.what();
  }
  EXPECT_EQ(bitmap.Pixels(), before);
  EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
  EXPECT_EQ(bitmap.Canvas().Target(), &bitmap.Pixels());
}

// A valid 2 by 2 24-bit picture. Each row has 6 pixel bytes padded to a multiple of 4, so 8, and
// 16 in all after the 54 header bytes.
const TBmpLayout kValid24{.Width = 2, .Height = 2, .Pixels = std::string(16, '\x7F')};

INSTANTIATE_TEST_SUITE_P(
    Formats, HostileFiles,
    ::testing::Values(
        THostileCase{"Empty", [] { return std::string(); }, "Picture file"},
        THostileCase{"NotAPicture", [] { return std::string("GIF89a"); }, "Picture file"},
        THostileCase{"BmpTruncatedHeader", [] { return BmpFile(kValid24).substr(0, 30); },
                     "BMP file"},
        // Rows of 8 bytes: 12 bytes hold neither row whole.
        THostileCase{"BmpTruncatedPixels", [] { return BmpFile(kValid24).substr(0, 54 + 12); },
                     "BMP file"},
        THostileCase{"BmpHugeDimensions",
                     [] {
                       TBmpLayout s = kValid24;
                       // 2^20 by 2^20 pixels are claimed, while the file still holds only 16 pixel
                       // bytes.
                       s.Width = s.Height = 1 << 20;
                       return BmpFile(s);
                     },
                     "BMP file"},
        THostileCase{"BmpMostNegativeHeight",
                     [] {
                       TBmpLayout s = kValid24;
                       // The most negative height has no positive counterpart in 32 bits, so it
                       // cannot become a row count for a top-down picture.
                       s.Height = INT32_MIN;
                       return BmpFile(s);
                     },
                     "BMP file"},
        THostileCase{"BmpZeroWidth",
                     [] {
                       TBmpLayout s = kValid24;
                       // A width of zero leaves no pixels at all.
                       s.Width = 0;
                       return BmpFile(s);
                     },
                     "BMP file"},
        THostileCase{"BmpPaletteBeyondTheFile",
                     [] {
                       // 256 colours of 4 bytes are claimed from offset 54, far past the file's 66
                       // bytes.
                       return BmpFile({.Width = 1,
                                       .Height = 1,
                                       .Bits = 8,
                                       .ColorsUsed = 256,
                                       .Palette = Palette({C0, C1}),
                                       .Pixels = Bytes({1, 0, 0, 0})});
                     },
                     "BMP file"},
        THostileCase{"BmpPaletteBeyondTheDepth",
                     [] {
                       // Three colours are claimed, but one bit per pixel can index only two.
                       return BmpFile({.Width = 1,
                                       .Height = 1,
                                       .Bits = 1,
                                       .ColorsUsed = 3,
                                       .Palette = Palette({C0, C1, C2}),
                                       .Pixels = Bytes({0, 0, 0, 0})});
                     },
                     "BMP file"},
        THostileCase{"BmpOffsetPastTheEnd",
                     [] {
                       TBmpLayout s = kValid24;
                       // The file is 70 bytes long, so this offset is far past its end.
                       s.PixelOffset = 100000;
                       return BmpFile(s);
                     },
                     "BMP file"},
        THostileCase{"BmpOffsetIntoTheHeader",
                     [] {
                       TBmpLayout s = kValid24;
                       // An offset of 10 lands inside the 14-byte file header.
                       s.PixelOffset = 10;
                       return BmpFile(s);
                     },
                     "BMP file"},
        THostileCase{"BmpUnsupportedDepth",
                     [] {
                       TBmpLayout s = kValid24;
                       // Two bits per pixel is a depth the reader must refuse.
                       s.Bits = 2;
                       return BmpFile(s);
                     },
                     "BMP file"},
        THostileCase{"BmpRleAtTheWrongDepth",
                     [] {
                       TBmpLayout s = Rle8(Bytes({2, 1, 0, 1}));
                       // Compression 2 is meant for 4-bit pictures, but this one has 8 bits per
                       // pixel.
                       s.Compression = 2;
                       return BmpFile(s);
                     },
                     "BMP file"},
        THostileCase{"BmpMaskWithGaps",
                     [] {
                       // The red mask has gaps between its set bits.
                       return BmpFile({.Width = 1,
                                       .Height = 1,
                                       .Bits = 16,
                                       .Compression = 3,
                                       .Masks = {0x0F0F, 0x00F0, 0xF000},
                                       .Pixels = Bytes({0, 0, 0, 0})});
                     },
                     "BMP file"},
        THostileCase{"RleRunOffTheRow",
                     [] {
                       return BmpFile(Rle8(Bytes({3, 1, 0, 1})));
                     },
                     "BMP file"},
        THostileCase{"RleAbsoluteRunOffTheRow",
                     [] {
                       return BmpFile(Rle8(Bytes({0, 3, 1, 1, 1, 0, 0, 1})));
                     },
                     "BMP file"},
        THostileCase{"RleDeltaOffThePicture",
                     [] {
                       return BmpFile(Rle8(Bytes({0, 2, 0, 2, 0, 1})));
                     },
                     "BMP file"},
        THostileCase{"RleRowsBeyondTheLast",
                     [] {
                       // The picture is one row high, yet the data goes on to a second row.
                       return BmpFile(Rle8(Bytes({2, 1, 0, 0, 2, 1, 0, 1})));
                     },
                     "BMP file"},
        THostileCase{"RleWithoutItsEnd",
                     [] {
                       // The data ends without an end-of-picture code.
                       return BmpFile(Rle8(Bytes({1, 1})));
                     },
                     "BMP file"},
        THostileCase{"RleAbsoluteRunCutShort",
                     [] {
                       // The picture is 4 pixels wide, and the absolute run announces more index
                       // bytes than the data holds.
                       return BmpFile(Rle8(Bytes({0, 4, 1, 1}), 4));
                     },
                     "BMP file"},
        THostileCase{"PngTruncated",
                     [] {
                       const std::string png = SavedBytes(&TBitmap32::SaveToPNGFile);
                       // Half of a valid PNG, cut somewhere after the signature.
                       return png.substr(0, png.size() / 2);
                     },
                     "PNG file"},
        THostileCase{"PngHugeDimensions", [] { return PngOfSize(100000, 100000); }, "PNG file"},
        // 64 million pixels are within the limit, but a file of 1 kB cannot hold them.
        THostileCase{"PngLargerThanItsData", [] { return PngOfSize(8000, 8000); }, "PNG file",
                     "too little data"},
        THostileCase{"PngZeroWidth", [] { return PngOfSize(0, 16); }, "PNG file"},
        THostileCase{"JpegTruncated",
                     [] {
                       // Half of a valid JPEG, cut somewhere after its start.
                       const std::string jpeg = SavedJpeg();
                       return jpeg.substr(0, jpeg.size() / 2);
                     },
                     "JPEG file"},
        THostileCase{"JpegOfTooManyScans", JpegOf127Scans, "JPEG file"},
        THostileCase{"JpegOnlyItsStart",
                     [] {
                       // The start-of-image marker and a lone 0xFF, with nothing after them.
                       return Bytes({0xFF, 0xD8, 0xFF});
                     },
                     "JPEG file"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TBitmapFiles, MissingFileRaisesInOutError) {
  TScratchDir dir;
  TBitmap bitmap(1, 1);
  // The 1 by 1 bitmap keeps its size after the failed load.
  EXPECT_THROW(bitmap.LoadFromFile(dir.PathOf("none.bmp")), EInOutError);
  EXPECT_EQ(bitmap.Width(), 1);
}

// ---------------------------------------------------------------------------------------------
// Named resources: tests/CMakeLists.txt compiles tests/data/resources into this program (the
// folder's checker.bmp and grey_ramp.png, and checker.bmp once more as "TestLogo").

const std::vector<uint32_t> kChecker = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                        RGB(255, 255, 255)};

TEST(TBitmapResources, AreFoundByNameInAnyCase) {
  struct TCase {
    const char* Name;
    int Width;
    std::vector<uint32_t> Pixels;
  };
  // None of these names is written in the case it was registered with.
  const TCase cases[] = {{"checker", 2, kChecker},
                         {"TESTLOGO", 2, kChecker},
                         {"Grey_Ramp", 3, {RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255)}}};
  for (const TCase& c : cases) {
    TBitmap bitmap;
    bitmap.LoadFromResourceName(c.Name);
    EXPECT_EQ(bitmap.Width(), c.Width) << c.Name;
    EXPECT_EQ(bitmap.Pixels().Pixels(), c.Pixels) << c.Name;
    // The BMP and the PNG resource both report pf24bit.
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit) << c.Name;
  }
}

TEST(TBitmapResources, MissingNameRaisesResNotFound) {
  TBitmap bitmap(2, 1);
  try {
    bitmap.LoadFromResourceName("NoSuchPicture");
    ADD_FAILURE() << "no error";
  } catch (const EResNotFound& error) {
    EXPECT_STREQ(error.what(), "Resource NoSuchPicture not found");
  }
  // The failed load leaves the white 2 by 1 bitmap unchanged.
  EXPECT_EQ(bitmap.Pixels(), TBitmap32(2, 1, clWhite));
}

TEST(TBitmapResources, ALaterRegistrationServesUntilItEnds) {
  // Static, so the bytes stay valid while they are registered. The data() check shows that the
  // registration refers to these very bytes.
  static const uint8_t kNotAPicture[] = {'G', 'I', 'F'};
  {
    // Registered under a different case of the same name, it takes over "checker" for the rest of
    // this block.
    const TResourceRegistrar replacement("CHECKER", kNotAPicture, sizeof kNotAPicture);
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromResourceName("checker"), EInOutError);
    const auto bytes = FindResource("Checker");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->data(), kNotAPicture);
  }
  // Once the registrar is destroyed, the compiled-in checker is found again.
  TBitmap bitmap;
  bitmap.LoadFromResourceName("checker");
  EXPECT_EQ(bitmap.Pixels().Pixels(), kChecker);
}

// ---------------------------------------------------------------------------------------------
// The printer.

// A printer writing into a scratch folder, left without an open document.
struct TPrinterFixture : ::testing::Test {
  TScratchDir Dir;
  TPrinter Printer;
  // The destructor body runs before the members are destroyed, so Abort runs while Dir still
  // exists.
  ~TPrinterFixture() override { Printer.Abort(); }

  // Pages 1, 2, ... each with one pixel set: page k at (10 k, 20 k) in colour Colors[k - 1].
  void PrintPages(const std::vector<uint32_t>& Colors) {
    // Page numbers start at 1 after BeginDoc. NewPage comes before every page except the first.
    Printer.BeginDoc();
    for (size_t k = 1; k <= Colors.size(); ++k) {
      if (k > 1) Printer.NewPage();
      EXPECT_EQ(Printer.PageNumber(), static_cast<int>(k));
      // Draws straight into the current page bitmap through the canvas target.
      Printer.Canvas().Target()->SetPixel(10 * static_cast<int>(k), 20 * static_cast<int>(k),
                                          Colors[k - 1]);
    }
  }
};

using PrinterOutput = TPrinterFixture;

// Page 1 comes back from its compressed copy, page 2 straight from the page bitmap.
TEST_F(PrinterOutput, PngPagesOnePerPage) {
  // Given page.png, the printer writes page1.png, page2.png and so on, one file per page.
  Printer.SetOutputFileName(Dir.PathOf("page.png"));
  PrintPages({clRed, clBlue});
  Printer.EndDoc();
  EXPECT_FALSE(Printer.Printing());
  const uint32_t colors[] = {clRed, clBlue};
  for (int k = 1; k <= 2; ++k) {
    const auto image = test_support::ReadPng(Dir.PathOf("page" + std::to_string(k) + ".png"));
    ASSERT_TRUE(image.has_value()) << k;
    ASSERT_EQ(image->Width, TPrinter::PageWidthPixels);
    ASSERT_EQ(image->Height, TPrinter::PageHeightPixels);
    EXPECT_EQ(image->At(10 * k, 20 * k), colors[k - 1]) << k;
    // The spot where the other page has its pixel stays white, so the pages do not share one
    // bitmap.
    EXPECT_EQ(image->At(10 * (3 - k), 20 * (3 - k)), clWhite) << k;
  }
  // Nothing is written beyond the last page.
  EXPECT_FALSE(std::filesystem::exists(Dir.PathOf("page3.png")));
}

// The objects of a PDF as its cross-reference table lists them.
struct TPdfObjects {
  std::vector<std::string> Bodies;  // object n at n - 1
};

// Follows startxref to the xref table. Its single subsection starts at object 0 and has count
// entries of exactly 20 bytes. Each in-use entry gives an offset where "n 0 obj" must start, and
// the body runs from there to the next endobj.
TPdfObjects ParsePdf(const std::string& Pdf) {
  TPdfObjects objects;
  const size_t startxref = Pdf.rfind("startxref\n");
  EXPECT_NE(startxref, std::string::npos);
  // stoul stops at the newline after the number.
  const size_t xref = std::stoul(Pdf.substr(startxref + 10));
  EXPECT_EQ(Pdf.compare(xref, 7, "xref\n0 "), 0);
  const size_t countAt = xref + 7;
  const int count = std::stoi(Pdf.substr(countAt));
  size_t entry = Pdf.find('\n', countAt) + 1;
  // Entry 0 heads the free list with generation 65535, as the PDF format requires.
  EXPECT_EQ(Pdf.substr(entry, 20), "0000000000 65535 f \n");
  for (int n = 1; n < count; ++n) {
    entry += 20;
    EXPECT_EQ(Pdf.substr(entry + 10, 10), " 00000 n \n");
    const size_t offset = std::stoul(Pdf.substr(entry, 10));
    const std::string header = std::to_string(n) + " 0 obj\n";
    EXPECT_EQ(Pdf.compare(offset, header.size(), header), 0) << "object " << n;
    const size_t end = Pdf.find("endobj", offset);
    objects.Bodies.push_back(Pdf.substr(offset + header.size(), end - offset - header.size()));
  }
  // The trailer before startxref must name object 1 as the document root.
  EXPECT_NE(Pdf.find("/Root 1 0 R", startxref - 200), std::string::npos);
  return objects;
}

// The stream of an object body, inflated by zlib.
std::vector<uint8_t> InflatedStream(const std::string& Body) {
  // Takes the declared /Length and the bytes after "stream\n".
  const size_t length = std::stoul(Body.substr(Body.find("/Length ") + 8));
  const size_t start = Body.find("stream\n") + 7;
  // Sized for one uncompressed RGB page, 3 bytes per pixel. The check below requires the stream to
  // fill it exactly.
  std::vector<uint8_t> out(3 * size_t{TPrinter::PageWidthPixels} * TPrinter::PageHeightPixels);
  uLongf outSize = out.size();
  EXPECT_EQ(
      uncompress(out.data(), &outSize, reinterpret_cast<const Bytef*>(Body.data() + start), length),
      Z_OK);
  EXPECT_EQ(outSize, out.size());
  return out;
}

TEST_F(PrinterOutput, PdfHasOneImagePagePerPage) {
  Printer.SetOutputFileName(Dir.PathOf("report.PDF"));
  // A UTF-8 title containing two e-acute characters.
  Printer.SetTitle("R\xC3\xA9sum\xC3\xA9 (draft)");
  PrintPages({clRed, clBlue});
  Printer.EndDoc();
  const std::string pdf = ReadFileBytes(Dir.PathOf("report.PDF"));
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  const TPdfObjects objects = ParsePdf(pdf);
  // Three fixed objects, then three for each page. Object 2 carries the page count, object 3 the
  // title, and each page adds a page object, its content stream and its image.
  ASSERT_EQ(objects.Bodies.size(), 3u + 3 * 2);
  EXPECT_NE(objects.Bodies[1].find("/Count 2"), std::string::npos);
  // UTF-16BE: R, e acute, s, u, m, e acute, ...
  EXPECT_NE(objects.Bodies[2].find("/Title <FEFF005200E900730075006D00E9"), std::string::npos)
      << objects.Bodies[2];
  const uint32_t colors[] = {clRed, clBlue};
  for (int k = 1; k <= 2; ++k) {
    const std::string& page = objects.Bodies[static_cast<size_t>(3 + 3 * (k - 1))];
    EXPECT_NE(page.find("/Type /Page "), std::string::npos);
    // 595 by 842 points is A4. An image of 2480 by 3508 pixels covers it at 300 pixels per inch.
    EXPECT_NE(page.find("/MediaBox [0 0 595 842]"), std::string::npos);
    const std::string& content = objects.Bodies[static_cast<size_t>(4 + 3 * (k - 1))];
    // The content scales the unit image square to the whole page and paints the image there.
    EXPECT_NE(content.find("595 0 0 842 0 0 cm /Im0 Do"), std::string::npos);
    const std::string& image = objects.Bodies[static_cast<size_t>(5 + 3 * (k - 1))];
    EXPECT_NE(image.find("/Width 2480 /Height 3508"), std::string::npos);
    EXPECT_NE(image.find("/FlateDecode"), std::string::npos);
    const std::vector<uint8_t> rgb = InflatedStream(image);
    // Row 20k, column 10k, three bytes per pixel, rows from the top as in the page bitmap.
    const size_t at = 3 * (size_t{20} * k * TPrinter::PageWidthPixels + 10 * k);
    EXPECT_EQ(RGB(rgb[at], rgb[at + 1], rgb[at + 2]), colors[k - 1]) << k;
    // The first pixel of each page is white, so the page background is white.
    EXPECT_EQ(RGB(rgb[0], rgb[1], rgb[2]), clWhite);
  }
}

TEST_F(PrinterOutput, ErrorsAndAbort) {
  EXPECT_THROW(Printer.BeginDoc(), EPrinter);  // no OutputFileName
  // EndDoc and NewPage also need an open document.
  EXPECT_THROW(Printer.EndDoc(), EPrinter);
  EXPECT_THROW(Printer.NewPage(), EPrinter);
  Printer.SetOutputFileName(Dir.PathOf("out.png"));
  Printer.BeginDoc();
  EXPECT_THROW(Printer.BeginDoc(), EPrinter);
  EXPECT_TRUE(Printer.Printing());
  Printer.Abort();
  EXPECT_FALSE(Printer.Printing());
  EXPECT_EQ(Printer.PageNumber(), 0);
  // Abort writes nothing to the folder.
  EXPECT_TRUE(std::filesystem::is_empty(Dir.Path));
  EXPECT_THROW(Printer.EndDoc(), EPrinter);
}

TEST_F(PrinterOutput, AFailedEndDocKeepsTheDocument) {
  // The folder does not exist, so the file cannot be created.
  Printer.SetOutputFileName(Dir.PathOf("missing-folder/out.pdf"));
  PrintPages({clRed, clBlue});
  EXPECT_THROW(Printer.EndDoc(), EFCreateError);
  // The document stays open with both pages, so EndDoc under a valid name can still write them.
  EXPECT_TRUE(Printer.Printing());
  Printer.SetOutputFileName(Dir.PathOf("out.pdf"));
  Printer.EndDoc();
  EXPECT_EQ(ParsePdf(ReadFileBytes(Dir.PathOf("out.pdf"))).Bodies.size(), 3u + 3 * 2);
}

TEST(TPrinterCanvas, IsThePageAtPrinterResolution) {
  // Printer() returns the same shared object on every call.
  TPrinter& printer = Printer();
  EXPECT_EQ(&printer, &Printer());
  // Outside a document the canvas has no page to draw on.
  EXPECT_EQ(printer.Canvas().Target(), nullptr);
  // The printer's font works at 300 pixels per inch and keeps the default point size.
  EXPECT_EQ(printer.Canvas().Font().PixelsPerInch(), 300);
  EXPECT_EQ(printer.Canvas().Font().Size(), TFont::DefaultSize);
}

}  // namespace
}  // namespace zeb
