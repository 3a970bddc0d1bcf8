// The text engine: fontconfig finds the font file, FreeType renders its glyphs, and a cache keeps
// every rendered glyph per font, size, quality and orientation (platform/detail/fonts.h).
#include "platform/detail/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/ascii.h"
#include "platform/color.h"
#include "platform/detail/utf8.h"
#include "platform/exceptions.h"

namespace zeb::detail {

namespace {

constexpr std::string_view kFallbackFamily = "DejaVu Sans";

struct TAlias {
  std::string_view Name;
  std::string_view Family;
};
constexpr TAlias kAliases[] = {{"Arial", "Liberation Sans"},
                               {"Times New Roman", "Liberation Serif"},
                               {"Courier New", "Liberation Mono"},
                               {"Tahoma", "DejaVu Sans"},
                               {"MS Sans Serif", "DejaVu Sans"}};

const TAlias* FindAlias(std::string_view Name) {
  for (const TAlias& alias : kAliases)
    if (EqualIgnoringAsciiCase(alias.Name, Name)) return &alias;
  return nullptr;
}

// Windows-1252 characters of the bytes 0x80..0x9F; the five bytes the code page leaves free
// stand for the control characters of the same value, as in Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Windows1252(unsigned char Byte) {
  return Byte >= 0x80 && Byte <= 0x9F ? kWindows1252High[Byte - 0x80] : Byte;
}

// A 26.6 value rounded to whole pixels, halves up.
int RoundedPixels(FT_Pos Value) {
  return static_cast<int>((Value + 32) >> 6);
}

struct TDirection {
  double Cos = 1;
  double Sin = 0;
};

// The baseline's direction for an orientation in tenths of a degree (0..3599); the quarter
// turns are exact.
TDirection DirectionOf(int Orientation) {
  switch (Orientation) {
    case 0:
      return {1, 0};
    case 900:
      return {0, 1};
    case 1800:
      return {-1, 0};
    case 2700:
      return {0, -1};
    default: {
      const double angle = Orientation * std::numbers::pi / 1800;
      return {std::cos(angle), std::sin(angle)};
    }
  }
}

int NormalisedOrientation(int TenthsOfDegree) {
  return (TenthsOfDegree % 3600 + 3600) % 3600;
}

// A rendered glyph: its whole-pixel advance and its coverage (0..255, monochrome glyphs 0 or
// 255) with the offset of its top-left pixel from the pen on the baseline (Top upwards).
struct TGlyph {
  int Advance = 0;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Rows = 0;
  std::vector<uint8_t> Coverage;
};

std::vector<uint8_t> CoverageOf(const FT_Bitmap& Bitmap) {
  const int width = static_cast<int>(Bitmap.width), rows = static_cast<int>(Bitmap.rows);
  std::vector<uint8_t> coverage(static_cast<size_t>(width) * static_cast<size_t>(rows));
  const int pitch = Bitmap.pitch;
  for (int y = 0; y < rows; ++y) {
    const unsigned char* row =
        pitch >= 0 ? Bitmap.buffer + static_cast<ptrdiff_t>(y) * pitch
                   : Bitmap.buffer + static_cast<ptrdiff_t>(rows - 1 - y) * (-pitch);
    uint8_t* out = coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    if (Bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    } else if (Bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      std::copy(row, row + width, out);
    }
  }
  return coverage;
}

// One font file opened by FreeType.
struct TFace {
  FT_Face Face = nullptr;
  ~TFace() {
    if (Face) FT_Done_Face(Face);
  }
};

// A face at one em size, quality and orientation with the glyphs rendered so far. Every
// method runs under the engine's lock.
class TSizedFont {
 public:
  TSizedFont(FT_Face Face, const TFont& Font, bool Mono, int Orientation)
      : FFace(Face), FMono(Mono), FOrientation(Orientation) {
    if (FT_New_Size(Face, &FSize) != 0) throw EOutOfMemory("TFont: no memory for a font size");
    FT_Activate_Size(FSize);
    SetEmSize(EmSizeOf(Font));
    const FT_Size_Metrics& metrics = FSize->metrics;
    FAscent = RoundedPixels(metrics.ascender);
    FDescent = RoundedPixels(-metrics.descender);
    SetLineMetrics(metrics.y_scale);
  }
  ~TSizedFont() { FT_Done_Size(FSize); }
  TSizedFont(const TSizedFont&) = delete;
  TSizedFont& operator=(const TSizedFont&) = delete;

  int Ascent() const { return FAscent; }
  int Descent() const { return FDescent; }
  // Top of the underline and of the strike-out below the baseline, and their thickness.
  int UnderlineTop() const { return FUnderlineTop; }
  int StrikeOutTop() const { return FStrikeOutTop; }
  int LineThickness() const { return FLineThickness; }

  // The glyph of a character, rendered on first use. The reference lasts until the next call.
  const TGlyph& Glyph(char32_t Char) {
    if (Char < FAscii.size() && FAscii[Char]) return *FAscii[Char];
    if (const auto found = FGlyphs.find(Char); found != FGlyphs.end()) return found->second;
    TGlyph rendered = Render(Char);
    if (FGlyphs.size() >= MaxGlyphsPerSize ||
        FBytes + rendered.Coverage.size() > MaxGlyphBytesPerSize) {
      FGlyphs.clear();
      FAscii.fill(nullptr);
      FBytes = 0;
    }
    FBytes += rendered.Coverage.size();
    const TGlyph& glyph = FGlyphs.emplace(Char, std::move(rendered)).first->second;
    if (Char < FAscii.size()) FAscii[Char] = &glyph;
    return glyph;
  }

 private:
  // The em size in 26.6 pixels: a negative Height is the em size, zero the default size, and a
  // positive Height the cell height, met by the largest em size whose cell fits.
  FT_F26Dot6 EmSizeOf(const TFont& Font) {
    int height = Font.Height();
    if (height == 0)
      height = -static_cast<int>(std::lrint(TFont::DefaultSize * Font.PixelsPerInch() / 72.0));
    constexpr FT_F26Dot6 smallest = 64, largest = FT_F26Dot6{MaxEmPixels} * 64;
    if (height < 0) return std::clamp<FT_F26Dot6>(FT_F26Dot6{-height} * 64, smallest, largest);
    FT_F26Dot6 low = smallest, high = largest;  // the answer lies in [low, high]
    while (low < high) {
      const FT_F26Dot6 middle = low + (high - low + 1) / 2;
      SetEmSize(middle);
      const FT_Size_Metrics& metrics = FSize->metrics;
      const int cell = RoundedPixels(metrics.ascender) + RoundedPixels(-metrics.descender);
      if (cell <= height)
        low = middle;
      else
        high = middle - 1;
    }
    return low;
  }

  void SetEmSize(FT_F26Dot6 Em) {
    // At 72 dots per inch a point is a pixel, so the character size is the em size in pixels.
    if (FT_Set_Char_Size(FFace, 0, Em, 72, 72) != 0 && FT_IS_SCALABLE(FFace))
      throw EInOutError("TFont: the font cannot be scaled");
  }

  void SetLineMetrics(FT_Fixed YScale) {
    if (!FT_IS_SCALABLE(FFace)) {
      FUnderlineTop = 1;
      FStrikeOutTop = -FAscent / 3;
      return;
    }
    FLineThickness = std::max(1, RoundedPixels(FT_MulFix(FFace->underline_thickness, YScale)));
    // FreeType gives the centre of the underline; the top lies half a thickness above it.
    FUnderlineTop =
        RoundedPixels(-FT_MulFix(FFace->underline_position, YScale)) - FLineThickness / 2;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(FFace, FT_SFNT_OS2));
    FStrikeOutTop = os2 && os2->yStrikeoutSize > 0
                        ? -RoundedPixels(FT_MulFix(os2->yStrikeoutPosition, YScale))
                        : -FAscent / 3;
  }

  TGlyph Render(char32_t Char) {
    FT_Activate_Size(FSize);
    if (FOrientation == 0) {
      FT_Set_Transform(FFace, nullptr, nullptr);
    } else {
      const TDirection direction = DirectionOf(FOrientation);
      const auto fixed = [](double v) { return static_cast<FT_Fixed>(std::lrint(v * 65536)); };
      // FreeType's y axis points up, so this turns the glyph counter-clockwise on the screen.
      FT_Matrix rotation{fixed(direction.Cos), fixed(-direction.Sin), fixed(direction.Sin),
                         fixed(direction.Cos)};
      FT_Set_Transform(FFace, &rotation, nullptr);
    }
    const FT_Int32 flags = FT_LOAD_RENDER | (FMono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    // A character the face lacks has index 0: the face's .notdef glyph.
    const FT_UInt index = FT_Get_Char_Index(FFace, Char);
    TGlyph glyph;
    if (FT_Load_Glyph(FFace, index, flags) != 0 && FT_Load_Glyph(FFace, 0, flags) != 0)
      return glyph;
    const FT_GlyphSlot slot = FFace->glyph;
    glyph.Advance = RoundedPixels(slot->advance.x);
    glyph.Left = slot->bitmap_left;
    glyph.Top = slot->bitmap_top;
    glyph.Width = static_cast<int>(slot->bitmap.width);
    glyph.Rows = static_cast<int>(slot->bitmap.rows);
    glyph.Coverage = CoverageOf(slot->bitmap);
    return glyph;
  }

  FT_Face FFace;
  FT_Size FSize = nullptr;
  bool FMono;
  int FOrientation;
  int FAscent = 0;
  int FDescent = 0;
  int FUnderlineTop = 0;
  int FStrikeOutTop = 0;
  int FLineThickness = 1;
  std::unordered_map<char32_t, TGlyph> FGlyphs;  // nodes stay put, so FAscii may point into it
  size_t FBytes = 0;                             // coverage held by FGlyphs
  std::array<const TGlyph*, 128> FAscii{};
};

// What a font asks for; equal requests share a sized font.
struct TSizeRequest {
  std::string Name;
  bool Bold;
  bool Italic;
  int Height;
  int PixelsPerInch;
  bool Mono;
  int Orientation;
  auto operator<=>(const TSizeRequest&) const = default;
};

struct TMatch {
  std::string File;
  int Index = 0;
  bool FamilyFound = false;  // the match carries the family asked for
};

class TEngine {
 public:
  static TEngine& Instance() {
    static TEngine engine;
    return engine;
  }

  std::mutex Lock;

  // Makes room for the sized fonts of one call: references from SizedFont stay valid until the
  // next call of Trim.
  void Trim() {
    if (FSizes.size() >= MaxSizedFonts) FSizes.clear();
  }

  TSizedFont& SizedFont(const TFont& Font, int Orientation) {
    const TFontStyles style = Font.Style();
    TSizeRequest request{Font.Name(),   style.Contains(fsBold), style.Contains(fsItalic),
                         Font.Height(), Font.PixelsPerInch(),   Font.Quality() == fqNonAntialiased,
                         Orientation};
    auto found = FSizes.find(request);
    if (found == FSizes.end()) {
      FT_Face face = FaceOf(Font.Name(), request.Bold, request.Italic).Face;
      auto sized = std::make_unique<TSizedFont>(face, Font, request.Mono, Orientation);
      found = FSizes.emplace(std::move(request), std::move(sized)).first;
    }
    return *found->second;
  }

  TFontFamilyInfo FamilyInfo(std::string_view Family, bool Bold, bool Italic) {
    TFontFamilyInfo info;
    const std::optional<TMatch> match = Match(std::string(Family), Bold, Italic);
    info.Installed = FindAlias(Family) || (match && match->FamilyFound);
    const TMatch drawn = Resolve(Family, Bold, Italic);
    info.File = drawn.File;
    info.TrueType = FT_IS_SFNT(FaceOf(drawn).Face);
    return info;
  }

  std::vector<std::string> Families() {
    std::vector<std::string> names;
    for (const TAlias& alias : kAliases) names.emplace_back(alias.Name);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(FConfig.Config, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch;
           ++k)
        names.emplace_back(reinterpret_cast<const char*>(name));
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
  }

 private:
  struct TLibrary {
    FT_Library Library = nullptr;
    TLibrary() {
      if (FT_Init_FreeType(&Library) != 0) throw EOutOfMemory("FreeType cannot start");
    }
    ~TLibrary() { FT_Done_FreeType(Library); }
  };
  struct TConfig {
    FcConfig* Config = FcInitLoadConfigAndFonts();
    ~TConfig() {
      if (Config) FcConfigDestroy(Config);
    }
  };

  // The file fontconfig picks for a family, or nothing when it has no font at all.
  std::optional<TMatch> Match(const std::string& Family, bool Bold, bool Italic) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(FConfig.Config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(FConfig.Config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return std::nullopt;
    std::optional<TMatch> match;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
      match.emplace();
      match->File = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(found, FC_INDEX, 0, &match->Index);
      FcChar8* name = nullptr;
      for (int k = 0; FcPatternGetString(found, FC_FAMILY, k, &name) == FcResultMatch; ++k)
        match->FamilyFound |= EqualIgnoringAsciiCase(reinterpret_cast<const char*>(name), Family);
    }
    FcPatternDestroy(found);
    return match;
  }

  // The file drawn for a family: an alias's family, the family itself, else the fallback.
  TMatch Resolve(std::string_view Name, bool Bold, bool Italic) {
    const TAlias* alias = FindAlias(Name);
    const std::string family(alias ? alias->Family : Name);
    std::optional<TMatch> match = Match(family, Bold, Italic);
    if (!match || !match->FamilyFound) {
      std::optional<TMatch> fallback = Match(std::string(kFallbackFamily), Bold, Italic);
      if (fallback) match = std::move(fallback);
    }
    if (!match) throw EInOutError("TFont: fontconfig finds no font for \"" + family + "\"");
    return *match;
  }

  TFace& FaceOf(std::string_view Name, bool Bold, bool Italic) {
    const std::tuple<std::string, bool, bool> key{std::string(Name), Bold, Italic};
    auto found = FRequestedFaces.find(key);
    if (found != FRequestedFaces.end()) return *found->second;
    // Requests are bounded by the names programs use; a flood of names starts the table afresh.
    if (FRequestedFaces.size() >= 256) FRequestedFaces.clear();
    TFace& face = FaceOf(Resolve(Name, Bold, Italic));
    FRequestedFaces.emplace(key, &face);
    return face;
  }

  TFace& FaceOf(const TMatch& Match) {
    std::unique_ptr<TFace>& face = FFaces[{Match.File, Match.Index}];
    if (!face) {
      auto opened = std::make_unique<TFace>();
      if (FT_New_Face(FLibrary.Library, Match.File.c_str(), Match.Index, &opened->Face) != 0) {
        opened->Face = nullptr;
        FFaces.erase({Match.File, Match.Index});
        throw EInOutError("TFont: FreeType cannot open " + Match.File);
      }
      FT_Select_Charmap(opened->Face, FT_ENCODING_UNICODE);
      face = std::move(opened);
    }
    return *face;
  }

  // Declared in the order of dependence: members are destroyed in reverse.
  TLibrary FLibrary;
  TConfig FConfig;
  std::map<std::pair<std::string, int>, std::unique_ptr<TFace>> FFaces;
  std::map<std::tuple<std::string, bool, bool>, TFace*> FRequestedFaces;
  std::map<TSizeRequest, std::unique_ptr<TSizedFont>> FSizes;
};

// Maps the text's own coordinates (u along the baseline from the cell's top-left corner, v
// downwards across it) to the screen, turned by the orientation around (X, Y).
struct TTextFrame {
  double X;
  double Y;
  TDirection Direction;

  std::pair<double, double> Map(double U, double V) const {
    return {X + U * Direction.Cos + V * Direction.Sin, Y - U * Direction.Sin + V * Direction.Cos};
  }
  // The nearest pixel, in 64 bits: text near the end of the int range runs past it.
  std::pair<int64_t, int64_t> MapRounded(double U, double V) const {
    const auto [x, y] = Map(U, V);
    return {std::llrint(x), std::llrint(y)};
  }
};

// A point limited to the int range.
TPoint ClampedPoint(std::pair<int64_t, int64_t> Point) {
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return {clamp(Point.first), clamp(Point.second)};
}

TRect Intersection(const TRect& A, const TRect& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
}

// A whole-valued coordinate limited to [Low, High] before it becomes an int.
int ClampedToArea(double Value, int Low, int High) {
  return static_cast<int>(std::clamp(Value, static_cast<double>(Low), static_cast<double>(High)));
}

// Fills the band [U0, U1) x [V0, V1) of the text frame: the pixels whose centres lie inside the
// (turned) rectangle. The band is convex, so a row's centre line crosses its edges twice or not
// at all (an edge holds its lower end, not its upper one).
void FillBand(TBitmap32& Target, const TRect& Area, const TTextFrame& Frame, double U0, double U1,
              double V0, double V1, uint32_t Color) {
  const std::array<std::pair<double, double>, 4> corners = {Frame.Map(U0, V0), Frame.Map(U1, V0),
                                                            Frame.Map(U1, V1), Frame.Map(U0, V1)};
  double top = corners[0].second, bottom = top;
  for (const auto& corner : corners) {
    top = std::min(top, corner.second);
    bottom = std::max(bottom, corner.second);
  }
  const int firstRow = ClampedToArea(std::floor(top), Area.Top, Area.Bottom);
  const int endRow = ClampedToArea(std::ceil(bottom), Area.Top, Area.Bottom);
  for (int y = firstRow; y < endRow; ++y) {
    const double centre = y + 0.5;
    double left = HUGE_VAL, right = -HUGE_VAL;
    for (size_t i = 0; i < corners.size(); ++i) {
      const auto& [ax, ay] = corners[i];
      const auto& [bx, by] = corners[(i + 1) % corners.size()];
      if ((ay <= centre) == (by <= centre)) continue;
      const double crossing = ax + (centre - ay) * (bx - ax) / (by - ay);
      left = std::min(left, crossing);
      right = std::max(right, crossing);
    }
    if (left >= right) continue;
    // Pixel x is inside when left <= x + 0.5 < right.
    const int from = ClampedToArea(std::ceil(left - 0.5), Area.Left, Area.Right);
    const int to = ClampedToArea(std::ceil(right - 0.5), Area.Left, Area.Right);
    for (int x = from; x < to; ++x) Target.SetPixel(x, y, Color);
  }
}

// C over D with coverage A, per channel (C * A + D * (255 - A) + 127) / 255: the nearest integer
// (255 is odd, so no value lies halfway). Red and blue share one word, each in 16 bits; their
// values stay below 65153, where x / 255 is (x + 1 + (x >> 8)) >> 8.
uint32_t Blend(uint32_t C, uint32_t D, uint32_t A) {
  const uint32_t rest = 255 - A;
  const uint32_t redBlue = (C & 0xFF00FF) * A + (D & 0xFF00FF) * rest + 0x7F007F;
  const uint32_t green = ((C >> 8) & 0xFF) * A + ((D >> 8) & 0xFF) * rest + 0x7F;
  const uint32_t redBlueOut = ((redBlue + 0x10001 + ((redBlue >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  const uint32_t greenOut = (green + 1 + (green >> 8)) >> 8;
  return redBlueOut | greenOut << 8;
}

// A pixel's plain RGB value: a system colour resolved.
uint32_t PlainColor(uint32_t Pixel) {
  return Pixel < SystemColorBase ? Pixel & 0xFFFFFF : ColorToRGB(Pixel);
}

// Glyph pixels at (Left, Top) inside Area. In 64 bits, so that a glyph placed near the end of
// the int range cannot wrap around.
void DrawGlyph(TBitmap32& Target, const TRect& Area, const TGlyph& Glyph, int64_t Left, int64_t Top,
               uint32_t Color) {
  const auto within = [](int64_t v, int low, int high) {
    return static_cast<int>(std::clamp<int64_t>(v, low, high));
  };
  const int x0 = within(Left, Area.Left, Area.Right);
  const int x1 = within(Left + Glyph.Width, Area.Left, Area.Right);
  const int y0 = within(Top, Area.Top, Area.Bottom);
  const int y1 = within(Top + Glyph.Rows, Area.Top, Area.Bottom);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row =
        Glyph.Coverage.data() + static_cast<size_t>(y - Top) * static_cast<size_t>(Glyph.Width);
    for (int x = x0; x < x1; ++x) {
      const uint32_t coverage = row[x - Left];
      if (coverage == 0) continue;
      Target.SetPixel(
          x, y, coverage == 255 ? Color : Blend(Color, PlainColor(Target.Pixel(x, y)), coverage));
    }
  }
}

// The sum of the advances, limited to the int range.
int WidthOf(TSizedFont& Upright, std::u32string_view Chars) {
  int64_t width = 0;
  for (char32_t c : Chars) width += Upright.Glyph(c).Advance;
  return static_cast<int>(std::min<int64_t>(width, INT32_MAX));
}

}  // namespace

std::u32string DecodeText(std::string_view Text) {
  std::u32string chars;
  chars.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const TUtf8Char c = DecodeUtf8At(Text, i);
    chars += c.Valid ? c.CodePoint : Windows1252(static_cast<unsigned char>(Text[i]));
    i += c.Length;
  }
  return chars;
}

TTextMetrics MeasureText(const TFont& Font, std::string_view Text) {
  const std::u32string chars = DecodeText(Text);
  TEngine& engine = TEngine::Instance();
  std::lock_guard guard(engine.Lock);
  engine.Trim();
  TSizedFont& upright = engine.SizedFont(Font, 0);
  return {WidthOf(upright, chars), upright.Ascent(), upright.Descent()};
}

TPoint DrawText(TBitmap32& Target, const TRect& Clip, const TFont& Font,
                std::optional<uint32_t> Background, int X, int Y, std::string_view Text) {
  const std::u32string chars = DecodeText(Text);
  const int orientation = NormalisedOrientation(Font.Orientation());
  const TTextFrame frame{static_cast<double>(X), static_cast<double>(Y), DirectionOf(orientation)};
  const TRect area = Intersection(Clip, {0, 0, Target.Width(), Target.Height()});
  const uint32_t color = ColorToRGB(Font.Color());

  TEngine& engine = TEngine::Instance();
  std::lock_guard guard(engine.Lock);
  engine.Trim();
  TSizedFont& upright = engine.SizedFont(Font, 0);
  TSizedFont& turned = orientation == 0 ? upright : engine.SizedFont(Font, orientation);
  const int width = WidthOf(upright, chars);
  const int ascent = upright.Ascent(), height = ascent + upright.Descent();
  if (area.Left < area.Right && area.Top < area.Bottom) {
    if (Background) FillBand(Target, area, frame, 0, width, 0, height, ColorToRGB(*Background));
    int64_t pen = 0;
    for (char32_t c : chars) {
      const int advance = upright.Glyph(c).Advance;
      const TGlyph& glyph = turned.Glyph(c);
      const auto [x, y] = frame.MapRounded(static_cast<double>(pen), ascent);
      DrawGlyph(Target, area, glyph, x + glyph.Left, y - glyph.Top, color);
      pen += advance;
    }
    const TFontStyles style = Font.Style();
    const int thickness = upright.LineThickness();
    for (const auto& [line, top] : {std::pair{fsUnderline, upright.UnderlineTop()},
                                    std::pair{fsStrikeOut, upright.StrikeOutTop()}})
      if (style.Contains(line))
        FillBand(Target, area, frame, 0, width, ascent + top, ascent + top + thickness, color);
  }
  return ClampedPoint(frame.MapRounded(width, 0));
}

void DrawTextInRect(TBitmap32& Target, const TRect& Clip, const TRect& Rect, const TFont& Font,
                    std::optional<uint32_t> Background, int X, int Y, std::string_view Text) {
  const TRect inside = Intersection(Clip, Rect);
  const TRect area = Intersection(inside, {0, 0, Target.Width(), Target.Height()});
  if (Background) {
    const TTextFrame screen{0, 0, DirectionOf(0)};
    FillBand(Target, area, screen, Rect.Left, Rect.Right, Rect.Top, Rect.Bottom,
             ColorToRGB(*Background));
  }
  DrawText(Target, inside, Font, std::nullopt, X, Y, Text);
}

TFontFamilyInfo FontFamilyInfo(std::string_view Family, bool Bold, bool Italic) {
  TEngine& engine = TEngine::Instance();
  std::lock_guard guard(engine.Lock);
  return engine.FamilyInfo(Family, Bold, Italic);
}

std::vector<std::string> FontFamilies() {
  TEngine& engine = TEngine::Instance();
  std::lock_guard guard(engine.Lock);
  return engine.Families();
}

}  // namespace zeb::detail
