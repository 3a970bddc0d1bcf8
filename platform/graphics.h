// Graphics of the host stand-in: pens, brushes and fonts, the canvas that draws with them into a
// 32-bit bitmap, the bitmap picture, the printer and the screen.
//
// The canvas follows the host's integer pixel rules exactly; every rule is pinned by a pixel
// test:
//   - Coordinates are pixels, x to the right and y downwards, from the top-left corner.
//   - LineTo draws from the pen position up to, but not including, its end point, and moves the
//     pen there. One-pixel lines are Bresenham lines; a tie (an error of exactly one half) steps
//     the minor coordinate at the first of the two candidate pixels. Wider pens draw lines as a
//     round-capped stroke Width pixels across.
//   - Rectangle, FillRect, FrameRect and Ellipse cover the pixels [x1, x2) x [y1, y2): the right
//     and bottom edges lie outside. Figures (Rectangle, Ellipse, Polygon, Pie, Chord) are filled
//     with the brush and outlined with the pen; a clear brush or a clear pen leaves that part out.
//   - Polygon fills by the alternate (even-odd) rule; Arc, Pie and Chord run counter-clockwise
//     from the radial through (x3, y3) to the radial through (x4, y4) on the ellipse of the
//     bounding box (x1, y1, x2, y2).
//   - The pen mode combines the pen colour with the pixels of lines and figure outlines; the
//     brush fill of a figure is combined the same way. FillRect, FrameRect, text, Draw, StretchDraw
//     and CopyRect ignore the pen mode; CopyRect and Draw use CopyMode.
//   - Colours resolve when drawn: a pixel always holds a plain 0x00BBGGRR value.
//   - Everything is clipped to the bitmap and to the clip rectangle.
//   - Text: TextOut(x, y) puts the top-left corner of the text's cell at (x, y) (the top of the
//     ascent); TextWidth is the sum of the whole-pixel advances (no kerning) and TextHeight the
//     ascent plus the descent, so TextExtent is exactly the cell TextOut paints with an opaque
//     brush.
//
// While a TCanvasRecorder (platform/recorder.h) is alive, every drawing call of every canvas is
// logged with its arguments and the pen, brush and font it was drawn with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/component.h"
#include "platform/point.h"
#include "platform/tset.h"

namespace zeb {

class TStringList;

// Horizontal text alignment (also the order of the label file's names).
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

enum TPenStyle : uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame
};

// How the pen colour P combines with a pixel D (bitwise on the RGB value): black, white, D, not D,
// P, not P, P or not D, P and not D, not P or D, not P and D, P or D, not (P or D), P and D,
// not (P and D), P xor D, not (P xor D).
enum TPenMode : uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};

enum TBrushStyle : uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 64>;

// fqNonAntialiased draws monochrome glyphs; every other quality antialiases (blended with the
// pixels below, also on an opaque background).
enum TFontQuality : uint8_t {
  fqDefault,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};

// How CopyRect and Draw combine a source pixel S with the destination D: S, S and D, S or D,
// S xor D, not D, not S.
enum TCopyMode : uint8_t {
  cmSrcCopy,
  cmSrcAnd,
  cmSrcPaint,
  cmSrcInvert,
  cmDstInvert,
  cmNotSrcCopy
};

// FloodFill: fill the area of pixels of the given colour (fsSurface) or bounded by it (fsBorder).
enum TFillStyle : uint8_t { fsSurface, fsBorder };

enum TStretchQuality : uint8_t { sqNearest, sqAreaAverage };

enum TPixelFormat : uint8_t {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Pens, brushes and fonts fire OnChange whenever a property changes value.
class TGraphicsObject : public TNotifyingPersistent {
 protected:
  template <class T>
  void Store(T& Field, const T& Value) {
    StoreIfChanged(Field, Value);
  }
};

class TPen : public TGraphicsObject {
 public:
  static constexpr TColor DefaultColor = clBlack;
  static constexpr int DefaultWidth = 1;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { Store(FColor, Value); }
  // Widths below 1 are stored as 1.
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value) { Store(FStyle, Value); }
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value) { Store(FMode, Value); }

  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = DefaultColor;
  int FWidth = DefaultWidth;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
 public:
  static constexpr TColor DefaultColor = clWhite;

  TColor Color() const { return FColor; }
  // A colour given to a clear brush makes it solid, as the host does.
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value) { Store(FStyle, Value); }

  void Assign(TPersistent* Source) override;

 private:
  TColor FColor = DefaultColor;
  TBrushStyle FStyle = bsSolid;
};

// A font by family name and size. Size is in points and Height in pixels at PixelsPerInch; a
// negative Height is the character height (the em size) and a positive one the cell height, so
// Height = -round(Size * PixelsPerInch / 72) for a size given in points. Orientation is the
// baseline's angle in tenths of a degree, counter-clockwise.
class TFont : public TGraphicsObject {
 public:
  static constexpr std::string_view DefaultName = "Tahoma";
  static constexpr int DefaultSize = 8;
  static constexpr int DefaultPixelsPerInch = 96;

  TFont();

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { Store(FName, Value); }
  int Size() const;
  void SetSize(int Points);
  int Height() const { return FHeight; }
  void SetHeight(int Value) { Store(FHeight, Value); }
  // Changing the resolution keeps Height: the font keeps its pixel size.
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { Store(FStyle, Value); }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { Store(FColor, Value); }
  int Orientation() const { return FOrientation; }
  void SetOrientation(int TenthsOfDegree) { Store(FOrientation, TenthsOfDegree); }
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value) { Store(FQuality, Value); }

  // Copies every property but the resolution; a font of another resolution is copied by its
  // size in points.
  void Assign(TPersistent* Source) override;

 private:
  std::string FName{DefaultName};
  int FHeight;
  int FPixelsPerInch = DefaultPixelsPerInch;
  TFontStyles FStyle;
  TColor FColor = clWindowText;
  int FOrientation = 0;
  TFontQuality FQuality = fqDefault;
};

class TBitmap;
struct TPrinterPages;

// A canvas draws into a bitmap it does not own: a TBitmap's pixels, a printer page, or a bitmap
// given by its owner (a control's off-screen image). Without a target nothing is drawn, Pixels
// reads black, and the text measures still work.
class TCanvas : public TPersistent {
 public:
  explicit TCanvas(TBitmap32* Target = nullptr);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap32* Target() const { return FTarget; }
  // Retargets the canvas (a bitmap resized by its owner); the clip rectangle is reset.
  void SetTarget(TBitmap32* Target);

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  const TPen& Pen() const { return FPen; }
  const TBrush& Brush() const { return FBrush; }
  const TFont& Font() const { return FFont; }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint Value) { FPenPos = Value; }

  // The rectangle drawing is limited to: the bitmap's, unless narrowed.
  TRect ClipRect() const;
  void SetClipRect(const TRect& Rect);
  void ResetClipRect();

  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void Polyline(std::span<const TPoint> Points);
  void Polygon(std::span<const TPoint> Points);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
  void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);

  // A pixel outside the bitmap reads as black and is not written.
  TColor Pixels(int X, int Y) const;
  void SetPixels(int X, int Y, TColor Color);
  // Row Y of the target (Width pixels), or null outside it.
  uint32_t* ScanLine(int Y);

  // Text in the canvas font, UTF-8; bytes that do not form UTF-8 are taken as Windows-1252.
  // Line feeds are not interpreted. With a solid brush the text cell is filled first.
  void TextOut(int X, int Y, std::string_view Text);
  // TextOut clipped to Rect (and the clip rectangle), Rect filled first with a solid brush.
  void TextRect(const TRect& Rect, int X, int Y, std::string_view Text);
  int TextWidth(std::string_view Text) const;
  int TextHeight(std::string_view Text) const;
  TSize TextExtent(std::string_view Text) const;

  // The whole Source picture with its top-left corner at (X, Y), combined by CopyMode.
  void Draw(int X, int Y, const TBitmap& Source);
  // Source scaled to Rect: each destination pixel takes the nearest source pixel, or the mean of
  // the source pixels it covers (weighted by area).
  void StretchDraw(const TRect& Rect, const TBitmap& Source, TStretchQuality Quality = sqNearest);
  // Source's pixels in SourceRect scaled to Dest of this canvas (nearest pixel), combined by
  // CopyMode. The canvases may be the same; overlapping areas copy as if through a buffer.
  void CopyRect(const TRect& Dest, const TCanvas& Source, const TRect& SourceRect);

 private:
  TBitmap32* FTarget;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  TRect FClipRect;
  bool FClipped = false;
  TCopyMode FCopyMode = cmSrcCopy;
};

// A picture in memory with a canvas to draw on. Files: BMP (1, 4, 8, 24 and 32 bits per pixel,
// uncompressed or RLE), PNG and JPEG by their content; SaveToFile writes the format the file
// name's extension names (.bmp, .png, .jpg/.jpeg). A file that cannot be read raises
// EInOutError and leaves the bitmap as it was.
class TBitmap : public TPersistent {
 public:
  TBitmap();
  TBitmap(int Width, int Height);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FPixels.Width(); }
  int Height() const { return FPixels.Height(); }
  bool Empty() const { return FPixels.Empty(); }
  // Resizes to Width x Height pixels, white; the canvas keeps its pen, brush and font.
  void SetSize(int Width, int Height);
  TCanvas& Canvas() { return *FCanvas; }
  const TCanvas& Canvas() const { return *FCanvas; }
  // The format of the picture last loaded (pf24bit for one made in memory).
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value) { FPixelFormat = Value; }
  const TBitmap32& Pixels() const { return FPixels; }
  TBitmap32& Pixels() { return FPixels; }

  // Copies the picture and its pixel format from another TBitmap.
  void Assign(TPersistent* Source) override;

  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;
  // A picture compiled into a library as a named resource; EResNotFound when there is none.
  void LoadFromResourceName(std::string_view Name);

 private:
  TBitmap32 FPixels;
  std::unique_ptr<TCanvas> FCanvas;
  TPixelFormat FPixelFormat = pf24bit;
};

// A named resource that does not exist.
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// The printer: pages of A4 at 300 pixels per inch (2480 x 3508), drawn on Canvas() between
// BeginDoc and EndDoc. EndDoc writes the document to OutputFileName: a file ending in ".pdf"
// gets one PDF of image pages; any other name is a pattern for PNG files, one per page, with the
// page number (from 1) inserted before the extension ("out.png" -> "out1.png", "out2.png").
class TPrinter : public TPersistent {
 public:
  static constexpr int PixelsPerInch = 300;
  static constexpr int PageWidthPixels = 2480;
  static constexpr int PageHeightPixels = 3508;

  TPrinter();
  ~TPrinter() override;

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  const std::string& OutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const std::string& Value) { FOutputFileName = Value; }

  // Starts a document with one empty (white) page; EPrinter when a document is open already.
  void BeginDoc();
  void NewPage();
  // Writes the pages and closes the document; EPrinter without an open document.
  void EndDoc();
  // Closes the document without writing anything.
  void Abort();
  bool Printing() const { return FPrinting; }
  int PageNumber() const { return FPageNumber; }
  int PageWidth() const { return PageWidthPixels; }
  int PageHeight() const { return PageHeightPixels; }
  // The canvas of the current page; its font is at 300 pixels per inch.
  TCanvas& Canvas() { return *FCanvas; }

 private:
  std::string FTitle;
  std::string FOutputFileName;
  bool FPrinting = false;
  int FPageNumber = 0;
  std::unique_ptr<TPrinterPages> FPages;
  std::unique_ptr<TCanvas> FCanvas;
};

class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

// The process's printer.
TPrinter& Printer();

enum TCursor : int16_t {
  crDefault = 0,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crMultiDrag = -16,
  crSQLWait = -17,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
  crSizeAll = -22
};

// The screen: 96 pixels per inch in every host, the installed font families, and the cursor the
// application shows (a window host applies it; headless it is only stored).
class TScreen : public TPersistent {
 public:
  static constexpr int DefaultPixelsPerInch = 96;

  TScreen();
  ~TScreen() override;

  int PixelsPerInch() const { return DefaultPixelsPerInch; }
  // The family names of the installed fonts and of the aliases (Arial, Times New Roman, Courier
  // New, Tahoma, MS Sans Serif), sorted, each once.
  const TStringList& Fonts();
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }

 private:
  TCursor FCursor = crDefault;
  std::unique_ptr<TStringList> FFonts;
};

// The process's screen.
TScreen& Screen();

// Whether the file drawn for the font family Name (an installed family or one of the aliases) is
// a TrueType or OpenType font; nothing when no such family is installed.
std::optional<bool> FontFamilyIsTrueType(std::string_view Name);

}  // namespace zeb
