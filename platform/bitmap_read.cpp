// The picture file readers: BMP parsed here, PNG through libpng, JPEG through libjpeg.
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "platform/detail/picture_codec.h"
#include "platform/detail/picture_files.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace zeb::detail {

namespace {

// Reads a 16-bit little-endian value from the two bytes at p.
uint16_t LE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reads a 32-bit little-endian value from the four bytes at p.
uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Packs 8-bit channels into a host colour value, red in the low byte (0x00BBGGRR).
constexpr uint32_t RGB(uint32_t Red, uint32_t Green, uint32_t Blue) {
  return Red | Green << 8 | Blue << 16;
}

// The size text of error messages, e.g. "640 x 480 pixels".
std::string PixelCountText(int64_t Width, int64_t Height) {
  return std::to_string(Width) + " x " + std::to_string(Height) + " pixels";
}

// The same for the codec callbacks, which must not leave a std::string behind when they jump.
struct TLimitMessage {
  // 96 bytes hold two 64-bit numbers and the fixed words; snprintf truncates anything longer, so
  // the text stays terminated.
  char Text[96];
  TLimitMessage(int64_t Width, int64_t Height) {
    std::snprintf(Text, sizeof Text, "%lld x %lld pixels exceed the limit",
                  static_cast<long long>(Width), static_cast<long long>(Height));
  }
};

// ---------------------------------------------------------------------------------------------
// BMP

constexpr uint32_t kFileHeaderSize = 14;
// The 12-byte information header stores width, height and depth as unsigned 16-bit fields and has
// no compression field, so Compression stays kBiRgb.
constexpr uint32_t kCoreHeaderSize = 12;
// The values of the information header's compression field.
enum TBmpCompression : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

// One colour channel of a 16- or 32-bit pixel given by its bit mask.
struct TChannel {
  // A contiguous run of set bits; Shift is the position of its lowest bit.
  uint32_t Mask = 0;
  int Shift = 0;
  uint64_t Max = 0;  // the largest value of the field; 0 for an empty mask

  uint32_t Value(uint32_t Pixel) const {
    // An empty mask gives 0 for the channel and avoids a division by zero.
    if (Max == 0) return 0;
    const uint64_t field = (Pixel & Mask) >> Shift;
    // Scales the field to 0..255 with rounding: mask 0x7C00 (Shift 10, Max 31) and field 16 give
    // (4080 + 15) / 31 = 132.
    return static_cast<uint32_t>((field * 255 + Max / 2) / Max);
  }
};

// After ReadHeaders, Height is positive and TopDown records whether the file stored it negative.
// The 64-bit sides keep Width * Height from overflowing.
struct TBmpHeader {
  int64_t Width = 0;
  int64_t Height = 0;
  bool TopDown = false;
  int Bits = 0;
  uint32_t Compression = kBiRgb;
  uint32_t HeaderSize = 0;
  uint32_t ImageSize = 0;
  uint32_t ColorsUsed = 0;
  uint32_t PixelOffset = 0;
  TChannel Red, Green, Blue;
};

// FSource is a reference, so the string passed in must outlive Read.
class TBmpReader {
 public:
  TBmpReader(std::span<const uint8_t> Bytes, const std::string& Source, int64_t MaxPixels)
      : FBytes(Bytes), FSource(Source), FMaxPixels(MaxPixels) {}

  // ReadPalette needs Bits, ColorsUsed and HeaderSize from ReadHeaders, and the decoders need the
  // masks and palette, so this order is fixed.
  TLoadedPicture Read() {
    ReadHeaders();
    ReadPalette();
    const bool rle = FHeader.Compression == kBiRle8 || FHeader.Compression == kBiRle4;
    // Uncompressed rows must be in the file before their pixels are allocated; RLE data may
    // leave any part of the picture out, so only the pixel limit bounds it.
    if (!rle && !Holds(FHeader.PixelOffset, UncompressedSize())) Fail("truncated pixel data");
    // CheckDimensions has bounded the pixel count by FMaxPixels before this allocation.
    TLoadedPicture picture{
        TBitmap32(static_cast<int>(FHeader.Width), static_cast<int>(FHeader.Height)),
        FormatOfBits()};
    if (rle) {
      ReadRle(picture.Pixels);
    } else {
      ReadUncompressed(picture.Pixels);
    }
    return picture;
  }

 private:
  [[noreturn]] void Fail(const std::string& Problem) const {
    RaiseFormatError("BMP", FSource, Problem);
  }

  // True when Count bytes from Offset lie inside the file.
  bool Holds(uint64_t Offset, uint64_t Count) const {
    // Compares Count with the bytes left after Offset instead of adding them, so huge values
    // cannot wrap around.
    return Offset <= FBytes.size() && Count <= FBytes.size() - Offset;
  }

  void ReadHeaders() {
    // The 14-byte file header plus the 4-byte size field that opens the information header.
    if (!Holds(0, kFileHeaderSize + 4)) Fail("truncated header");
    if (FBytes[0] != 'B' || FBytes[1] != 'M') Fail("no BMP signature");
    const uint8_t* info = FBytes.data() + kFileHeaderSize;
    // The file header holds the offset of the pixel data at byte 10.
    FHeader.PixelOffset = LE32(FBytes.data() + 10);
    FHeader.HeaderSize = LE32(info);
    const uint32_t size = FHeader.HeaderSize;
    if (size != kCoreHeaderSize && size != 40 && size != 52 && size != 56 && size != 108 &&
        size != 124) {
      Fail("unsupported information header of " + std::to_string(size) + " bytes");
    }
    // Every field read below lies inside the information header, so this check covers all of them.
    if (!Holds(kFileHeaderSize, size)) Fail("truncated header");
    int64_t height = 0;
    if (size == kCoreHeaderSize) {
      FHeader.Width = LE16(info + 4);
      height = LE16(info + 6);
      FHeader.Bits = LE16(info + 10);
    } else {
      // Longer headers store width and height as signed 32-bit values; a negative height marks
      // rows stored top to bottom.
      FHeader.Width = static_cast<int32_t>(LE32(info + 4));
      height = static_cast<int32_t>(LE32(info + 8));
      FHeader.Bits = LE16(info + 14);
      FHeader.Compression = LE32(info + 16);
      FHeader.ImageSize = LE32(info + 20);
      FHeader.ColorsUsed = LE32(info + 32);
    }
    FHeader.TopDown = height < 0;
    FHeader.Height = height < 0 ? -height : height;
    CheckDimensions();
    CheckCompression();
    // The pixel data must start after the information header, where the masks and palette lie, and
    // inside the file.
    const uint64_t pixelsFrom = kFileHeaderSize + uint64_t{size};
    if (FHeader.PixelOffset < pixelsFrom || FHeader.PixelOffset > FBytes.size()) {
      Fail("pixel data offset " + std::to_string(FHeader.PixelOffset) + " outside the file");
    }
  }

  void CheckDimensions() const {
    // Height is already made positive here, so only zero is rejected; a negative width is
    // rejected.
    if (FHeader.Width <= 0 || FHeader.Height == 0) {
      Fail("invalid size " + PixelCountText(FHeader.Width, FHeader.Height));
    }
    // Both sides are below 2^32 here, so the product fits in 64 bits.
    if (FHeader.Width * FHeader.Height > FMaxPixels) {
      Fail(PixelCountText(FHeader.Width, FHeader.Height) + " exceed the limit of " +
           std::to_string(FMaxPixels));
    }
  }

  void CheckCompression() {
    const int bits = FHeader.Bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      Fail("unsupported depth of " + std::to_string(bits) + " bits per pixel");
    }
    const uint32_t compression = FHeader.Compression;
    // RLE8 is valid only at 8 bits, RLE4 only at 4 bits, and bit fields only at 16 or 32; plain
    // RGB is valid at every accepted depth.
    const bool valid = compression == kBiRgb || (compression == kBiRle8 && bits == 8) ||
                       (compression == kBiRle4 && bits == 4) ||
                       (compression == kBiBitfields && (bits == 16 || bits == 32));
    if (!valid) {
      Fail("unsupported compression " + std::to_string(compression) + " at " +
           std::to_string(bits) + " bits per pixel");
    }
    // Without bit fields, 16-bit pixels use 5 bits per channel and 32-bit pixels one byte each;
    // 24-bit and palette pixels never read these masks.
    if (compression == kBiBitfields) {
      ReadMasks();
    } else if (bits == 16) {
      SetMasks(0x7C00, 0x03E0, 0x001F);
    } else {
      SetMasks(0xFF0000, 0x00FF00, 0x0000FF);
    }
  }

  // The three masks follow a 40-byte header and lie inside the longer ones.
  void ReadMasks() {
    // Bit fields only pass CheckCompression with a header of 40 bytes or more, so the masks start
    // at byte 54 of the file in every case.
    const uint64_t at = kFileHeaderSize + 40;
    if (!Holds(at, 12)) Fail("truncated colour masks");
    const uint8_t* masks = FBytes.data() + at;
    SetMasks(LE32(masks), LE32(masks + 4), LE32(masks + 8));
  }

  void SetMasks(uint32_t Red, uint32_t Green, uint32_t Blue) {
    FHeader.Red = Channel(Red);
    FHeader.Green = Channel(Green);
    FHeader.Blue = Channel(Blue);
  }

  TChannel Channel(uint32_t Mask) const {
    if (Mask == 0) return {};
    // The mask shifted down to its lowest set bit is contiguous exactly when field + 1 is a power
    // of two: 0x07E0 gives field 0x3F, and 0x3F & 0x40 is 0; 0x0505 gives 0x505 & 0x506 = 0x504
    // and fails. A 64-bit field keeps 0xFFFFFFFF + 1 from wrapping.
    const int shift = std::countr_zero(Mask);
    const uint64_t field = Mask >> shift;
    if ((field & (field + 1)) != 0) Fail("colour mask with gaps");
    return {Mask, shift, field};
  }

  void ReadPalette() {
    // Only depths of 1, 4 and 8 bits index a palette.
    if (FHeader.Bits > 8) return;
    const uint32_t capacity = 1u << FHeader.Bits;
    // A zero count of colours used means a full palette of 2^Bits entries.
    const uint32_t count = FHeader.ColorsUsed == 0 ? capacity : FHeader.ColorsUsed;
    if (count > capacity) {
      Fail("palette of " + std::to_string(count) + " colours at " + std::to_string(FHeader.Bits) +
           " bits per pixel");
    }
    // Core headers store palette entries as 3 bytes (blue, green, red); the others add a fourth
    // byte.
    const uint32_t entrySize = FHeader.HeaderSize == kCoreHeaderSize ? 3 : 4;
    const uint64_t at = kFileHeaderSize + uint64_t{FHeader.HeaderSize};
    if (!Holds(at, uint64_t{count} * entrySize)) Fail("palette beyond the end of the file");
    // Indices beyond the palette read as black.
    FPalette.assign(capacity, 0);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = FBytes.data() + at + uint64_t{i} * entrySize;
      // Entries are stored blue first, so the bytes are reversed here.
      FPalette[i] = RGB(entry[2], entry[1], entry[0]);
    }
  }

  // CheckCompression has limited Bits to the six depths, so the default case only ever stands for
  // 32 bits.
  TPixelFormat FormatOfBits() const {
    switch (FHeader.Bits) {
      case 1:
        return pf1bit;
      case 4:
        return pf4bit;
      case 8:
        return pf8bit;
      case 16:
        return pf16bit;
      case 24:
        return pf24bit;
      default:
        return pf32bit;
    }
  }

  // The picture row that file row Row (in storage order) holds.
  int PictureRow(int64_t Row) const {
    // Bottom-up files store the last picture row first: with Height 3, file row 0 is picture row
    // 2.
    return static_cast<int>(FHeader.TopDown ? Row : FHeader.Height - 1 - Row);
  }

  // Width is positive after CheckDimensions, so this product fits in 64 bits.
  uint64_t RowBits() const { return static_cast<uint64_t>(FHeader.Width) * FHeader.Bits; }

  // Rows are padded to 32 bits.
  uint64_t Stride() const { return (RowBits() + 31) / 32 * 4; }

  // The bytes of the uncompressed rows; the last row's padding may be missing.
  uint64_t UncompressedSize() const {
    // Height is at least 1, so Height - 1 cannot go negative. Width 10 at 24 bits and Height 3
    // give a stride of 32 and a size of 32 * 2 + 30 = 94 bytes.
    return Stride() * static_cast<uint64_t>(FHeader.Height - 1) + (RowBits() + 7) / 8;
  }

  void ReadUncompressed(TBitmap32& Pixels) const {
    const uint64_t stride = Stride();
    for (int64_t row = 0; row < FHeader.Height; ++row) {
      // Read has checked that every row's bytes lie inside the file before this loop runs.
      const uint8_t* data = FBytes.data() + FHeader.PixelOffset + stride * row;
      const int y = PictureRow(row);
      for (int x = 0; x < static_cast<int>(FHeader.Width); ++x) {
        Pixels.SetPixel(x, y, PixelAt(data, x));
      }
    }
  }

  uint32_t PixelAt(const uint8_t* Row, int X) const {
    switch (FHeader.Bits) {
      case 1:
        // 1-bit rows store the leftmost pixel in the highest bit of each byte.
        return FPalette[(Row[X / 8] >> (7 - X % 8)) & 1];
      case 4:
        // 4-bit rows store the left pixel of each pair in the high nibble.
        return FPalette[(Row[X / 2] >> (X % 2 == 0 ? 4 : 0)) & 15];
      case 8:
        return FPalette[Row[X]];
      case 16:
        return Masked(LE16(Row + 2 * X));
      case 24:
        // 24-bit pixels are stored blue, green, red.
        return RGB(Row[3 * X + 2], Row[3 * X + 1], Row[3 * X]);
      default:
        return Masked(LE32(Row + 4 * X));
    }
  }

  uint32_t Masked(uint32_t Value) const {
    return RGB(FHeader.Red.Value(Value), FHeader.Green.Value(Value), FHeader.Blue.Value(Value));
  }

  // RLE8 and RLE4: pairs (count, value) repeat value count times (RLE4: its two nibbles in
  // turn); a zero count introduces an escape: 0 ends the row, 1 ends the picture, 2 moves right
  // and down by the next two bytes, and n >= 3 copies the next n pixels (padded to 16 bits).
  void ReadRle(TBitmap32& Pixels) const {
    const bool four = FHeader.Compression == kBiRle4;
    // The declared image size bounds the RLE data only when it lies inside the file; otherwise the
    // data runs to the end of the file.
    const size_t end = FHeader.ImageSize != 0 && Holds(FHeader.PixelOffset, FHeader.ImageSize)
                           ? FHeader.PixelOffset + size_t{FHeader.ImageSize}
                           : FBytes.size();
    const int64_t width = FHeader.Width;
    // Pixels that the RLE data never writes keep index 0 and so take palette entry 0.
    std::vector<uint8_t> indices(static_cast<size_t>(width * FHeader.Height), 0);
    int64_t x = 0, row = 0;
    size_t at = FHeader.PixelOffset;
    // put writes at the current position and advances x; checkRun must accept the whole run before
    // any put.
    auto put = [&](uint8_t Index) { indices[static_cast<size_t>(row * width + x++)] = Index; };
    // Pixel I of a run: RLE4 alternates the high and the low nibble.
    auto index = [four](uint8_t Byte, int I) -> uint8_t {
      return four ? (I % 2 == 0 ? Byte >> 4 : Byte & 15) : Byte;
    };
    auto checkRun = [&](int64_t Count) {
      if (row >= FHeader.Height) Fail("RLE data beyond the last row");
      if (x + Count > width) Fail("RLE run beyond the end of a row");
    };
    for (;;) {
      // at never passes end, because every step advances by at most end - at. Data that runs out
      // after the last row counts as a normal end.
      if (end - at < 2) {
        if (row >= FHeader.Height) break;
        Fail("truncated RLE data");
      }
      const uint8_t count = FBytes[at], value = FBytes[at + 1];
      at += 2;
      if (count > 0) {
        checkRun(count);
        for (int i = 0; i < count; ++i) put(index(value, i));
      } else if (value == 0) {
        x = 0;
        // An end of row may move row to Height, just past the picture; a further one fails.
        if (++row > FHeader.Height) Fail("RLE data beyond the last row");
      } else if (value == 1) {
        break;
      } else if (value == 2) {
        if (end - at < 2) Fail("truncated RLE data");
        // A delta may leave the position at the right edge or one row past the end; checkRun
        // rejects any run drawn from there.
        x += FBytes[at];
        row += FBytes[at + 1];
        at += 2;
        if (x > width || row > FHeader.Height) Fail("RLE offset beyond the picture");
      } else {
        // An absolute run of value pixels takes value bytes in RLE8 and half as many, rounded up,
        // in RLE4. It is padded to an even length: RLE4 with 5 pixels reads 3 bytes and advances
        // 4. The min allows a final pad byte to be missing without passing end.
        const size_t bytes = four ? (value + 1u) / 2 : value;
        if (end - at < bytes) Fail("truncated RLE data");
        checkRun(value);
        for (int i = 0; i < value; ++i) put(index(FBytes[at + (four ? i / 2 : i)], i));
        at += std::min(end - at, (bytes + 1) / 2 * 2);
      }
    }
    // Maps the indices to palette colours and the file rows to picture rows in one pass.
    for (int64_t r = 0; r < FHeader.Height; ++r) {
      const int y = PictureRow(r);
      for (int64_t c = 0; c < width; ++c) {
        Pixels.SetPixel(static_cast<int>(c), y,
                        FPalette[indices[static_cast<size_t>(r * width + c)]]);
      }
    }
  }

  std::span<const uint8_t> FBytes;
  const std::string& FSource;
  int64_t FMaxPixels;
  TBmpHeader FHeader;
  std::vector<uint32_t> FPalette;
};

// ---------------------------------------------------------------------------------------------
// PNG

struct TPngSource {
  std::span<const uint8_t> Bytes;
  size_t Offset = 0;
};

// The libpng read callback, which reads from the memory span. Offset never exceeds the size, so
// the subtraction cannot wrap, and png_error does not return.
void PngRead(png_structp png, png_bytep Out, size_t Length) {
  auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
  if (Length > source->Bytes.size() - source->Offset) png_error(png, "truncated data");
  std::memcpy(Out, source->Bytes.data() + source->Offset, Length);
  source->Offset += Length;
}

// What DecodePng fills: rows of RGB or RGBA bytes.
struct TPngImage {
  // Rows points into Samples, one pointer per row, in the form png_read_image takes.
  uint32_t Width = 0;
  uint32_t Height = 0;
  bool Alpha = false;
  std::vector<uint8_t> Samples;
  std::vector<png_bytep> Rows;
};

// Allocates Image's rows; false when memory is short (no exception may cross libpng).
bool AllocateRows(TPngImage& Image, size_t RowBytes) {
  try {
    Image.Samples.resize(RowBytes * Image.Height);
    Image.Rows.resize(Image.Height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Rows are set only after both resizes have succeeded, so they never point into a stale buffer.
  for (size_t y = 0; y < Image.Height; ++y) Image.Rows[y] = Image.Samples.data() + y * RowBytes;
  return true;
}

// Deflate expands its input at most 1032-fold, so a file of FileSize bytes cannot hold more
// filtered rows than this: checked before the rows are allocated, it keeps a small file that
// claims a large picture from costing large memory.
bool DataCanFit(png_structp png, png_infop info, size_t FileSize) {
  // Runs before png_read_update_info, so it sees the file's own channels and bit depth. Example:
  // 1000 x 1000 8-bit RGB needs 1000 * (1 + 3000) = 3,001,000 filtered bytes, which a file under
  // 2,908 bytes cannot hold.
  constexpr uint64_t kMaxDeflateRatio = 1032;
  const uint64_t rowBits = uint64_t{png_get_image_width(png, info)} * png_get_channels(png, info) *
                           png_get_bit_depth(png, info);
  const uint64_t filteredBytes =
      uint64_t{png_get_image_height(png, info)} * (1 + (rowBits + 7) / 8);
  return filteredBytes <= kMaxDeflateRatio * FileSize;
}

// Decodes into Image; false with Error.Message set on failure.
bool DecodePng(TCodecError& Error, TPngSource& Source, int64_t MaxPixels, TPngImage& Image) {
  // Error is libpng's error pointer; after a jump to Error.Jump, the setjmp branch below destroys
  // the structs and reports the failure.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Error, PngError, PngWarning);
  if (png == nullptr) {
    std::snprintf(Error.Message, sizeof Error.Message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Set before any call that can fail, so every failure below frees png and info here.
  if (setjmp(Error.Jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // A missing info struct fails through PngError, so the jump path above still frees png.
  if (info == nullptr) PngError(png, "out of memory");
  // The pixel limit below replaces libpng's own limits on width and height.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_read_fn(png, &Source, PngRead);
  png_read_info(png, info);
  Image.Width = png_get_image_width(png, info);
  Image.Height = png_get_image_height(png, info);
  // The pixel limit is checked before any row memory is allocated.
  if (int64_t{Image.Width} * Image.Height > MaxPixels) {
    PngError(png, TLimitMessage(Image.Width, Image.Height).Text);
  }
  if (!DataCanFit(png, info, Source.Bytes.size())) PngError(png, "too little data for the size");
  // A tRNS chunk becomes an alpha channel under png_set_expand, so it counts as alpha just as an
  // alpha colour type does.
  Image.Alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Palette, low-depth grey and tRNS expand to 8-bit samples, 16-bit samples scale down to 8, grey
  // becomes RGB, and interlaced passes combine, so each output row is 3 or 4 bytes per pixel.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // Guards the loop in ReadPng, which walks each row at 3 or 4 bytes per pixel by Alpha.
  if (rowBytes != size_t{Image.Width} * (Image.Alpha ? 4 : 3)) PngError(png, "unexpected layout");
  if (!AllocateRows(Image, rowBytes)) PngError(png, "out of memory");
  png_read_image(png, Image.Rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Colour C with opacity A over white.
uint32_t OverWhite(uint32_t C, uint32_t A) {
  // Blends with rounding over a white background: C = 0 with A = 128 gives (0 + 32385 + 127) / 255
  // = 127, and A = 255 gives C itself.
  return (C * A + 255 * (255 - A) + 127) / 255;
}

// ---------------------------------------------------------------------------------------------
// JPEG

struct TJpegImage {
  // Row holds one decoded scanline of output samples, reused for every row.
  TBitmap32 Pixels;
  std::vector<uint8_t> Row;
};

// Stores the message and jumps back to the setjmp in DecodeJpeg, which destroys the decompressor.
[[noreturn]] void JpegFail(TJpegError& Error, const char* Problem) {
  std::snprintf(Error.Error.Message, sizeof Error.Error.Message, "%s", Problem);
  std::longjmp(Error.Error.Jump, 1);
}

// A progressive JPEG may hold any number of scans, and each costs a pass over the whole
// picture: a small hostile file of thousands of empty scans would take minutes. Real files
// have about ten.
constexpr int kMaxJpegScans = 100;

// libjpeg calls this progress monitor during decoding; input_scan_number counts the scans read so
// far.
void JpegScanLimit(j_common_ptr cinfo) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxJpegScans) {
    // cinfo->err is taken as the TJpegError that InstallJpegError set up in DecodeJpeg.
    auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
    std::snprintf(error->Error.Message, sizeof error->Error.Message, "more than %d scans",
                  kMaxJpegScans);
    std::longjmp(error->Error.Jump, 1);
  }
}

// CMYK as Adobe writes it (inverted, so 255 is no ink) or as plain ink amounts.
uint32_t CmykToRGB(const uint8_t* Sample, bool Inverted) {
  // Each channel is (255 - ink) * (255 - black ink) / 255, rounded. Adobe's stored values already
  // are 255 - ink, so they are used as they stand: no ink with no black gives 255.
  auto channel = [&](uint8_t Ink) {
    const uint32_t c = Inverted ? Ink : 255u - Ink;
    const uint32_t k = Inverted ? Sample[3] : 255u - Sample[3];
    return (c * k + 127) / 255;
  };
  return RGB(channel(Sample[0]), channel(Sample[1]), channel(Sample[2]));
}

// Both exceptions are caught so that none propagates out through libjpeg or past the setjmp frame.
bool AllocateJpeg(TJpegImage& Image, int Width, int Height, int Components) {
  try {
    Image.Pixels = TBitmap32(Width, Height);
    Image.Row.resize(static_cast<size_t>(Width) * static_cast<size_t>(Components));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const EOutOfMemory&) {
    return false;
  }
  return true;
}

// Decodes into Image; false with Error.Error.Message set on failure.
bool DecodeJpeg(TJpegError& Error, std::span<const uint8_t> Bytes, int64_t MaxPixels,
                TJpegImage& Image) {
  jpeg_decompress_struct cinfo;
  cinfo.err = InstallJpegError(Error);
  // Set before jpeg_create_decompress, so a failure at any later step returns here.
  if (setjmp(Error.Error.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // The monitor must stay in place until decompression ends, so it lives in this frame.
  jpeg_progress_mgr progress{};
  progress.progress_monitor = JpegScanLimit;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, Bytes.data(), static_cast<unsigned long>(Bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  const int64_t width = cinfo.image_width, height = cinfo.image_height;
  // The limit is checked before jpeg_start_decompress and AllocateJpeg allocate for the picture.
  if (width * height > MaxPixels) JpegFail(Error, TLimitMessage(width, height).Text);
  // CMYK and YCCK pictures are decoded to CMYK and converted by CmykToRGB; every other colour
  // space is asked for as RGB.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int components = cinfo.output_components;
  // Guards the sample stride of the loop below against a conversion libjpeg did not perform.
  if (components != (cmyk ? 4 : 3)) JpegFail(Error, "unexpected colour components");
  if (!AllocateJpeg(Image, static_cast<int>(width), static_cast<int>(height), components)) {
    JpegFail(Error, "out of memory");
  }
  // An Adobe marker marks CMYK stored inverted.
  const bool inverted = cinfo.saw_Adobe_marker != 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    // output_scanline is the row that the next jpeg_read_scanlines call delivers.
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = Image.Row.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    for (int x = 0; x < static_cast<int>(width); ++x) {
      const uint8_t* sample = row + static_cast<size_t>(x) * components;
      Image.Pixels.SetPixel(
          x, y, cmyk ? CmykToRGB(sample, inverted) : RGB(sample[0], sample[1], sample[2]));
    }
  }
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// False when Bytes is shorter than the signature.
bool StartsWith(std::span<const uint8_t> Bytes, std::initializer_list<uint8_t> Magic) {
  return Bytes.size() >= Magic.size() && std::equal(Magic.begin(), Magic.end(), Bytes.begin());
}

}  // namespace

TLoadedPicture ReadBmp(std::span<const uint8_t> Bytes, const std::string& Source,
                       int64_t MaxPixels) {
  return TBmpReader(Bytes, Source, MaxPixels).Read();
}

TLoadedPicture ReadPng(std::span<const uint8_t> Bytes, const std::string& Source,
                       int64_t MaxPixels) {
  // Zero-initialised, so Message is empty until a failure fills it.
  TCodecError error{};
  TPngSource source{Bytes};
  TPngImage image;
  if (!DecodePng(error, source, MaxPixels, image)) RaiseFormatError("PNG", Source, error.Message);
  // Pictures with alpha report pf32bit, though their pixels are already blended over white.
  TLoadedPicture picture{TBitmap32(static_cast<int>(image.Width), static_cast<int>(image.Height)),
                         image.Alpha ? pf32bit : pf24bit};
  for (uint32_t y = 0; y < image.Height; ++y) {
    const uint8_t* p = image.Rows[y];
    for (uint32_t x = 0; x < image.Width; ++x, p += image.Alpha ? 4 : 3) {
      // Without alpha, every pixel is opaque and OverWhite returns the colour unchanged.
      const uint32_t a = image.Alpha ? p[3] : 255;
      picture.Pixels.SetPixel(static_cast<int>(x), static_cast<int>(y),
                              RGB(OverWhite(p[0], a), OverWhite(p[1], a), OverWhite(p[2], a)));
    }
  }
  return picture;
}

TLoadedPicture ReadJpeg(std::span<const uint8_t> Bytes, const std::string& Source,
                        int64_t MaxPixels) {
  TJpegError error{};
  TJpegImage image;
  if (!DecodeJpeg(error, Bytes, MaxPixels, image)) {
    RaiseFormatError("JPEG", Source, error.Error.Message);
  }
  // JPEG pictures report pf24bit whatever colour space the file used.
  return {std::move(image.Pixels), pf24bit};
}

TLoadedPicture ReadPicture(std::span<const uint8_t> Bytes, const std::string& Source,
                           int64_t MaxPixels) {
  // Each reader is chosen by the signature at the start of the bytes; no other byte decides the
  // format.
  if (StartsWith(Bytes, {'B', 'M'})) return ReadBmp(Bytes, Source, MaxPixels);
  if (StartsWith(Bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
    return ReadPng(Bytes, Source, MaxPixels);
  }
  if (StartsWith(Bytes, {0xFF, 0xD8})) return ReadJpeg(Bytes, Source, MaxPixels);
  // Reached only when no signature matches, empty input included.
  RaiseFormatError("Picture", Source, "not a BMP, PNG or JPEG picture");
}

// Reads the whole file into memory and turns stream errors into EInOutError; picture errors from
// ReadPicture pass through unchanged.
TLoadedPicture ReadPictureFile(const std::string& FileName) {
  std::vector<uint8_t> bytes;
  try {
    TFileStream file(FileName, fmOpenRead);
    bytes.resize(static_cast<size_t>(file.Size()));
    file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  } catch (const EStreamError& error) {
    throw EInOutError(error.Message());
  }
  // Passes no MaxPixels, so the limit is left to ReadPicture's declaration; the source names the
  // file in any error message.
  return ReadPicture(bytes, "file \"" + FileName + "\"");
}

}  // namespace zeb::detail
