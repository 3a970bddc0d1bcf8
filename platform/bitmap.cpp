/*
 * Saves a 32-bit bitmap as a BMP, PNG or JPEG file. Each writer first turns the pixels into packed
 * 3-byte rows with RGBRow or RGBRows and encodes the whole file in memory. WriteFile is called
 * only after encoding has succeeded, so a failed encode never creates or truncates the target
 * file. libpng and libjpeg report errors through the detail handlers, which copy the library's
 * message into the error record and longjmp back to the encoder's setjmp. The writer then raises
 * EInOutError in the form `FORMAT file "name": problem`.
 */
#include "platform/bitmap.h"

#include "platform/detail/picture_codec.h"

// The message codes of libjpeg (after jpeglib.h, which the line above includes).
#include <jerror.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace zeb {

namespace {

// The file is created (fmCreate) only here, once the complete image is in memory.
void WriteFile(const std::string& FileName, const uint8_t* Data, size_t Size) {
  TFileStream file(FileName, fmCreate);
  file.WriteBuffer(Data, static_cast<int64_t>(Size));
}

// Little-endian, as the BMP headers require.
void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The writers' messages name the file: `PNG file "a.png": problem`.
[[noreturn]] void RaiseFileError(const char* Format, const std::string& FileName,
                                 const std::string& Problem) {
  detail::RaiseFormatError(Format, "file \"" + FileName + "\"", Problem);
}

// OutOfMemory is set by PngWrite when an append fails; once it is set, later chunks are dropped
// and EncodePng reports the failure after libpng returns.
struct TPngTarget {
  std::vector<uint8_t>* Bytes;
  bool OutOfMemory;
};

// Write callback installed with png_set_write_fn; the io pointer is the TPngTarget passed there.
void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* target = static_cast<TPngTarget*>(png_get_io_ptr(png));
  if (target->OutOfMemory) return;
  // No exception may pass through libpng: a failed append is reported after encoding.
  try {
    target->Bytes->insert(target->Bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    target->OutOfMemory = true;
  }
}

// The output goes straight into the vector, so there is nothing to flush.
void PngFlush(png_structp) {}

// Encodes Height rows of Width RGB triples; false with target.Message set on failure.
bool EncodePng(TPngTarget& target, detail::TCodecError& error, int Width, int Height,
               const uint8_t* const* Rows) {
  // The error record is registered as libpng's error pointer, so that PngError can fill its
  // Message and jump to its Jump.
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, detail::PngError, detail::PngWarning);
  if (png == nullptr) {
    std::snprintf(error.Message, sizeof error.Message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // Failures in libpng longjmp back here; destroying the structs frees what libpng had allocated
  // before the failure.
  if (setjmp(error.Jump)) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // A missing info struct is raised through PngError so that it takes the same cleanup path as
  // libpng's own errors.
  if (info == nullptr) detail::PngError(png, "out of memory");
  // Lifts libpng's default width and height limits to the largest values the format allows.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_write_fn(png, &target, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // libpng takes non-const row pointers, hence the cast.
  png_write_rows(png, const_cast<png_bytepp>(Rows), static_cast<png_uint_32>(Height));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // An append failure cannot be raised inside the callback, so it is turned into a failure here.
  if (target.OutOfMemory) std::snprintf(error.Message, sizeof error.Message, "out of memory");
  return !target.OutOfMemory;
}

// Encodes Height rows of Width RGB triples into a buffer that libjpeg allocates (*Out, freed
// by the caller with free); false with error.Message set on failure.
bool EncodeJpeg(detail::TJpegError& error, int Width, int Height, int Quality,
                const uint8_t* const* Rows, unsigned char** Out, unsigned long* OutSize) {
  // The error manager is installed before setjmp and jpeg_create_compress, since creation can
  // already report errors through it.
  jpeg_compress_struct cinfo;
  cinfo.err = detail::InstallJpegError(error);
  // On failure, *Out may already hold a partly filled buffer from jpeg_mem_dest, which the caller
  // still frees.
  if (setjmp(error.Error.Jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, Out, OutSize);
  cinfo.image_width = static_cast<JDIMENSION>(Width);
  cinfo.image_height = static_cast<JDIMENSION>(Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, Quality, TRUE);
  // Sampling factors of 1 on the first component mean no chroma subsampling.
  cinfo.comp_info[0].h_samp_factor = 1;
  cinfo.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  // Writes one scanline per call; next_scanline advances with each row written.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(Rows[cinfo.next_scanline]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

// Rejects negative sizes, and any size where Width·Height·4 bytes would overflow size_t, before
// allocating. A zero Width accepts any Height and yields no pixels.
TBitmap32::TBitmap32(int Width, int Height, uint32_t Fill) {
  if (Width < 0 || Height < 0 ||
      (Width > 0 && static_cast<size_t>(Height) > std::numeric_limits<size_t>::max() /
                                                      sizeof(uint32_t) /
                                                      static_cast<size_t>(Width))) {
    throw EOutOfMemory("Bitmap of " + std::to_string(Width) + " x " + std::to_string(Height) +
                       " pixels cannot be allocated");
  }
  FPixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), Fill);
  FWidth = Width;
  FHeight = Height;
}

// Writes the low byte of ColorToRGB first, then the next two bytes; the BMP writer treats the
// first byte as red.
void TBitmap32::RGBRow(int y, uint8_t* Out) const {
  for (int x = 0; x < FWidth; ++x) {
    const uint32_t rgb = ColorToRGB(Pixel(x, y));
    *Out++ = static_cast<uint8_t>(rgb);
    *Out++ = static_cast<uint8_t>(rgb >> 8);
    *Out++ = static_cast<uint8_t>(rgb >> 16);
  }
}

void TBitmap32::SaveToBMPFile(const std::string& FileName) const {
  // A 14-byte file header followed by a 40-byte information header.
  constexpr uint32_t kHeadersSize = 14 + 40;
  constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dpi
  if (Empty()) RaiseFileError("BMP", FileName, "the bitmap is empty");
  // Rows of 3 bytes per pixel, padded to a multiple of 4 bytes, stored bottom row first.
  const uint64_t stride = (3 * static_cast<uint64_t>(FWidth) + 3) / 4 * 4;
  const uint64_t imageSize = stride * static_cast<uint64_t>(FHeight);
  // The file-size field holds only 32 bits, so the headers plus the pixel data must fit in it.
  if (imageSize > std::numeric_limits<uint32_t>::max() - kHeadersSize) {
    RaiseFileError("BMP", FileName, "the bitmap is too large for the format");
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(kHeadersSize + imageSize);
  bytes.push_back('B');
  bytes.push_back('M');
  PutLE32(bytes, kHeadersSize + static_cast<uint32_t>(imageSize));
  PutLE32(bytes, 0);  // reserved
  PutLE32(bytes, kHeadersSize);
  PutLE32(bytes, 40);  // size of the information header
  PutLE32(bytes, static_cast<uint32_t>(FWidth));
  PutLE32(bytes, static_cast<uint32_t>(FHeight));  // positive: bottom-up
  PutLE16(bytes, 1);                               // planes
  PutLE16(bytes, 24);                              // bits per pixel
  PutLE32(bytes, 0);                               // no compression
  PutLE32(bytes, static_cast<uint32_t>(imageSize));
  PutLE32(bytes, kPixelsPerMetre);
  PutLE32(bytes, kPixelsPerMetre);
  PutLE32(bytes, 0);  // colours used
  PutLE32(bytes, 0);  // important colours
  std::vector<uint8_t> rgb(3 * static_cast<size_t>(FWidth));
  // A positive height in the header means rows are stored bottom-up, so y runs from the last row
  // to the first.
  for (int y = FHeight - 1; y >= 0; --y) {
    RGBRow(y, rgb.data());
    for (size_t i = 0; i < rgb.size(); i += 3) {
      bytes.insert(bytes.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});  // BMP stores B, G, R
    }
    // Zero padding up to the stride, for example 1 byte per row at Width 5.
    bytes.resize(bytes.size() + (stride - rgb.size()), 0);
  }
  WriteFile(FileName, bytes.data(), bytes.size());
}

void TBitmap32::SaveToPNGFile(const std::string& FileName) const {
  if (Empty()) RaiseFileError("PNG", FileName, "the bitmap is empty");
  std::vector<const uint8_t*> rows;
  // rows points into rgb, so rgb must stay alive until encoding ends.
  const std::vector<uint8_t> rgb = RGBRows(rows);
  std::vector<uint8_t> bytes;
  TPngTarget target{&bytes, false};
  detail::TCodecError error{};
  if (!EncodePng(target, error, FWidth, FHeight, rows.data())) {
    RaiseFileError("PNG", FileName, error.Message);
  }
  WriteFile(FileName, bytes.data(), bytes.size());
}

void TBitmap32::SaveToJPEGFile(const std::string& FileName, int Quality) const {
  if (Empty()) RaiseFileError("JPEG", FileName, "the bitmap is empty");
  // libjpeg cannot encode either side larger than JPEG_MAX_DIMENSION.
  if (FWidth > JPEG_MAX_DIMENSION || FHeight > JPEG_MAX_DIMENSION) {
    RaiseFileError("JPEG", FileName, "the bitmap is too large for the format");
  }
  std::vector<const uint8_t*> rows;
  const std::vector<uint8_t> rgb = RGBRows(rows);
  detail::TJpegError error{};
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const bool encoded =
      EncodeJpeg(error, FWidth, FHeight, std::clamp(Quality, 1, 100), rows.data(), &out, &outSize);
  // libjpeg allocates the output with malloc, even when encoding fails half-way.
  const std::unique_ptr<unsigned char, void (*)(void*)> owned(out, &std::free);
  if (!encoded) RaiseFileError("JPEG", FileName, error.Error.Message);
  WriteFile(FileName, owned.get(), outSize);
}

// Fills Rows with one pointer per row into the returned buffer. The caller must keep that buffer
// alive for as long as it uses Rows.
std::vector<uint8_t> TBitmap32::RGBRows(std::vector<const uint8_t*>& Rows) const {
  const size_t stride = 3 * static_cast<size_t>(FWidth);
  std::vector<uint8_t> rgb(stride * static_cast<size_t>(FHeight));
  Rows.resize(static_cast<size_t>(FHeight));
  for (int y = 0; y < FHeight; ++y) {
    uint8_t* row = rgb.data() + stride * static_cast<size_t>(y);
    RGBRow(y, row);
    Rows[static_cast<size_t>(y)] = row;
  }
  return rgb;
}

namespace detail {

// For example, "PNG" with the file "a.png" gives `PNG file "a.png": problem`.
void RaiseFormatError(const char* Format, const std::string& Source, const std::string& Problem) {
  throw EInOutError(std::string(Format) + " " + Source + ": " + Problem);
}

// Never returns to libpng: it jumps back to the setjmp in the encoder that owns this error record.
void PngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<TCodecError*>(png_get_error_ptr(png));
  std::snprintf(error->Message, sizeof error->Message, "%s", message);
  std::longjmp(error->Jump, 1);
}

// libpng warnings are dropped.
void PngWarning(png_structp, png_const_charp) {}

namespace {

// cinfo->err is the manager that InstallJpegError set up inside a TJpegError; format_message
// writes libjpeg's text for the current message code into Message.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->Error.Message);
  std::longjmp(error->Error.Jump, 1);
}

// Level -1 is a warning about corrupt data; a stream that ends early is the one taken as fatal,
// since libjpeg would otherwise fill the rest of the picture with grey.
void JpegMessage(j_common_ptr cinfo, int level) {
  // Every other message, warning or trace, is ignored, so nothing is printed.
  if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
}

}  // namespace

// jpeg_std_error fills in libjpeg's defaults; only the exit and message hooks are then replaced.
jpeg_error_mgr* InstallJpegError(TJpegError& Error) {
  jpeg_error_mgr* manager = jpeg_std_error(&Error.Manager);
  manager->error_exit = JpegErrorExit;
  manager->emit_message = JpegMessage;
  return manager;
}

}  // namespace detail

}  // namespace zeb
