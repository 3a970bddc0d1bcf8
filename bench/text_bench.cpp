// Drawing text with the canvas against cairo (cairo_show_text through cairo-ft on the same font
// file, DejaVu Sans, into an image surface), on one thread. Each iteration draws the same
// strings at the same places over what the last iteration drew, glyphs only (no background):
//  - labels: sixteen short labels of 8 to 12 characters;
//  - line: one line of 100 characters;
// each at 8 points (11 pixels) and 24 points (32 pixels), monochrome and antialiased. Both sides
// keep their glyph caches warm from the first iteration on.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/detail/fonts.h"
#include "platform/graphics.h"

namespace {

using namespace zeb;

// Both sides draw on a surface of this size; the label grid of Places ends with its fourth row
// starting at y = 244, well inside the 400 rows.
constexpr int kWidth = 1200, kHeight = 400;

// The sixteen labels, one for each place in the grid Places lays out; the function-local static
// builds the vector once, on first use.
const std::vector<std::string>& Labels() {
  static const std::vector<std::string> labels = {
      "Sample 1",  "Mean value", "Std. dev.", "Median",    "Quartile Q1", "Quartile Q3",
      "p < 0.05",  "Variance",   "n = 1024",  "Histogram", "Axis title",  "Group B",
      "Total sum", "12.75 mg/l", "Minimum",   "Maximum x"};
  return labels;
}

const std::string& Line() {
  static const std::string line =
      "The quick brown fox jumps over the lazy dog; 0123456789 (x, y) = [3.25, -7.5] "
      "WAVE Ty Yo fi fl.";
  return line;
}

// One of the eight registered cases: which strings to draw (the labels or the line), the em size
// in pixels handed to both renderers, and whether glyphs are drawn without antialiasing.
struct TCase {
  std::string Name;
  bool Labels;
  int EmPixels;
  bool Mono;
};

// Where the strings go: labels on a grid, the line once.
std::vector<std::pair<int, int>> Places(const TCase& Case) {
  if (!Case.Labels) return {{4, 4}};
  std::vector<std::pair<int, int>> places;
  // Four labels per row, 280 pixels apart, with rows 80 pixels apart: label 5 goes to (284, 84)
  // and label 15 to (844, 244).
  for (size_t i = 0; i < Labels().size(); ++i)
    places.emplace_back(4 + static_cast<int>(i % 4) * 280, 4 + static_cast<int>(i / 4) * 80);
  return places;
}

// Index counts places, so in the line case only index 0 occurs and the label table is never read.
const std::string& TextAt(const TCase& Case, size_t Index) {
  return Case.Labels ? Labels()[Index] : Line();
}

// The canvas side: a 32-bit bitmap filled white once at construction and a canvas drawing into it;
// font and brush are set once, so Draw times only the text output.
class TOurs {
 public:
  explicit TOurs(const TCase& Case)
      : FCase(Case), FBitmap(kWidth, kHeight, 0xFFFFFF), FCanvas(&FBitmap), FPlaces(Places(Case)) {
    FCanvas.Font().SetName("DejaVu Sans");
    FCanvas.Font().SetHeight(-Case.EmPixels);
    FCanvas.Font().SetColor(clNavy);
    FCanvas.Font().SetQuality(Case.Mono ? fqNonAntialiased : fqDefault);
    // A clear brush makes TextOut draw the glyphs only, leaving the earlier pixels between them
    // untouched.
    FCanvas.Brush().SetStyle(bsClear);
  }
  void Draw() {
    for (size_t i = 0; i < FPlaces.size(); ++i)
      FCanvas.TextOut(FPlaces[i].first, FPlaces[i].second, TextAt(FCase, i));
    // Reading one pixel ties the drawing to an observable result, so the text output cannot be
    // optimized away.
    benchmark::DoNotOptimize(FBitmap.Pixel(5, 5));
  }

 private:
  TCase FCase;
  // Declared before FCanvas, which is built with this bitmap's address and so needs it constructed
  // first.
  TBitmap32 FBitmap;
  TCanvas FCanvas;
  std::vector<std::pair<int, int>> FPlaces;
};

// The cairo side: FreeType loads the font file resolved for DejaVu Sans, and cairo-ft wraps that
// face for an RGB24 image surface that is painted white once.
class TCairo {
 public:
  explicit TCairo(const TCase& Case) : FCase(Case), FPlaces(Places(Case)) {
    FT_Init_FreeType(&FLibrary);
    FT_New_Face(FLibrary, detail::FontFamilyInfo("DejaVu Sans").File.c_str(), 0, &FFace);
    FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    FContext = cairo_create(FSurface);
    cairo_set_source_rgb(FContext, 1, 1, 1);
    cairo_paint(FContext);
    FFontFace = cairo_ft_font_face_create_for_ft_face(
        FFace, Case.Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT);
    cairo_set_font_face(FContext, FFontFace);
    cairo_set_font_size(FContext, Case.EmPixels);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options,
                                     Case.Mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_font_options(FContext, options);
    cairo_font_options_destroy(options);
    // The dark blue text colour replaces the white source only after the paint has used it.
    cairo_set_source_rgb(FContext, 0, 0, 0.5);
    cairo_font_extents_t extents;
    // Ascent at this size, added to each y in Draw because cairo_move_to sets the baseline, which
    // thus sits one ascent below the place.
    cairo_font_extents(FContext, &extents);
    FAscent = extents.ascent;
  }
  // Releases in dependency order: the context before its surface, and the cairo font face before
  // the FreeType face it wraps, which goes before its library.
  ~TCairo() {
    cairo_destroy(FContext);
    cairo_surface_destroy(FSurface);
    cairo_font_face_destroy(FFontFace);
    FT_Done_Face(FFace);
    FT_Done_FreeType(FLibrary);
  }
  void Draw() {
    for (size_t i = 0; i < FPlaces.size(); ++i) {
      cairo_move_to(FContext, FPlaces[i].first, FPlaces[i].second + FAscent);
      cairo_show_text(FContext, TextAt(FCase, i).c_str());
    }
    // Flushing completes pending drawing before the pixel data is read directly.
    cairo_surface_flush(FSurface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(FSurface)[0]);
  }

 private:
  TCase FCase;
  std::vector<std::pair<int, int>> FPlaces;
  FT_Library FLibrary = nullptr;
  FT_Face FFace = nullptr;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
  cairo_font_face_t* FFontFace = nullptr;
  double FAscent = 0;
};

void RegisterAll() {
  for (bool labels : {true, false})
    for (int em : {11, 32})
      for (bool mono : {true, false}) {
        // Names give labels or line, then the point size (11 pixels as 8pt, 32 as 24pt), then the
        // mode, for example "line/24pt/mono".
        const TCase c{std::string(labels ? "labels" : "line") + "/" + (em == 11 ? "8pt" : "24pt") +
                          "/" + (mono ? "mono" : "antialiased"),
                      labels, em, mono};
        zebbench::RegisterPair(
            c.Name,
            [c](benchmark::State& state) {
              // Each side is built inside its benchmark function but before the loop, so font
              // loading and surface setup stay out of the timed iterations.
              TOurs ours(c);
              for (auto _ : state) ours.Draw();
            },
            [c](benchmark::State& state) {
              TCairo reference(c);
              for (auto _ : state) reference.Draw();
            },
            benchmark::kMicrosecond);
      }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  return zebbench::RunPairs(argc, argv, "cairo 1.16 (cairo-ft, image surface)", 5);
}
