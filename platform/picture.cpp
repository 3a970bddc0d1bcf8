/*
 * Gives TBitmap its sizing, copying and file handling over a TBitmap32 pixel buffer and a canvas
 * that draws into it. Loading from a file or a named resource decodes through the picture readers
 * and hands the result to Adopt. Saving picks the encoder from the lower-cased extension. Each
 * step here that replaces FPixels points the canvas at it again afterwards.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "platform/ascii.h"
#include "platform/detail/picture_files.h"
#include "platform/exceptions.h"
#include "platform/graphics.h"
#include "platform/resources.h"

namespace zeb {

namespace {

// Takes a decoded picture's pixels and format; the canvas is re-pointed at the new pixels.
void Adopt(TBitmap& Bitmap, detail::TLoadedPicture&& Picture) {
  Bitmap.Pixels() = std::move(Picture.Pixels);
  Bitmap.SetPixelFormat(Picture.Format);
  Bitmap.Canvas().SetTarget(&Bitmap.Pixels());
}

}  // namespace

namespace detail {

size_t ExtensionStart(std::string_view FileName) {
  // The last dot counts only if no slash follows it: "a/b.PNG" gives the index of the dot, while
  // "dir.v2/file" and "README" give the name's length, so their extension is empty.
  const size_t dot = FileName.find_last_of("./");
  return dot != std::string_view::npos && FileName[dot] == '.' ? dot : FileName.size();
}

std::string LowerExtension(std::string_view FileName) {
  std::string extension(FileName.substr(ExtensionStart(FileName)));
  std::transform(extension.begin(), extension.end(), extension.begin(), AsciiToLower);
  return extension;
}

}  // namespace detail

TBitmap::TBitmap() : FCanvas(std::make_unique<TCanvas>(&FPixels)) {}

TBitmap::TBitmap(int Width, int Height)
    : FPixels(Width, Height, clWhite), FCanvas(std::make_unique<TCanvas>(&FPixels)) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int Width, int Height) {
  FPixels = TBitmap32(Width, Height, clWhite);
  FCanvas->SetTarget(&FPixels);
}

void TBitmap::Assign(TPersistent* Source) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    if (bitmap == this) return;
    FPixels = bitmap->FPixels;
    FPixelFormat = bitmap->FPixelFormat;
    FCanvas->SetTarget(&FPixels);
    return;
  }
  // Sources that are not bitmaps go to the base class's Assign.
  TPersistent::Assign(Source);
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  Adopt(*this, detail::ReadPictureFile(FileName));
}

void TBitmap::SaveToFile(const std::string& FileName) const {
  const std::string extension = detail::LowerExtension(FileName);
  // Compared in lower case, so "Photo.JPEG" saves as JPEG; an empty or other extension throws
  // without writing.
  if (extension == ".bmp") {
    FPixels.SaveToBMPFile(FileName);
  } else if (extension == ".png") {
    FPixels.SaveToPNGFile(FileName);
  } else if (extension == ".jpg" || extension == ".jpeg") {
    FPixels.SaveToJPEGFile(FileName);
  } else {
    throw EInOutError("Picture file \"" + FileName +
                      "\": unknown extension (use .bmp, .png, .jpg or .jpeg)");
  }
}

void TBitmap::LoadFromResourceName(std::string_view Name) {
  const std::optional<std::span<const uint8_t>> bytes = FindResource(Name);
  if (!bytes) throw EResNotFound("Resource " + std::string(Name) + " not found");
  Adopt(*this, detail::ReadPicture(*bytes, "resource \"" + std::string(Name) + "\""));
}

}  // namespace zeb
