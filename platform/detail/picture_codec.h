// The error plumbing that the picture readers (platform/bitmap_read.cpp) and writers
// (platform/bitmap.cpp) share around libpng and libjpeg.
#pragma once

#include <png.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <string>

namespace zeb::detail {

// Raises EInOutError("<Format> <Source>: <Problem>").
[[noreturn]] void RaiseFormatError(const char* Format, const std::string& Source,
                                   const std::string& Problem);

// libpng and libjpeg report errors through callbacks that must not return: these jump back to
// the setjmp of the function that runs the codec with the message kept. That function holds no
// object with a destructor between its setjmp and the codec calls.
struct TCodecError {
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200];
};

// For png_create_*_struct with a TCodecError as the error pointer.
void PngError(png_structp png, png_const_charp message);
void PngWarning(png_structp png, png_const_charp message);

// A libjpeg error manager whose fatal errors jump to Error.Jump. Warnings are silent, except
// that a stream ending early is fatal too (libjpeg would pad the picture with grey).
struct TJpegError {
  jpeg_error_mgr Manager;
  TCodecError Error;
};
jpeg_error_mgr* InstallJpegError(TJpegError& Error);

}  // namespace zeb::detail
