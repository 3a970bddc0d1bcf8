// The canvas's rasteriser against cairo's image surface without antialiasing, on one thread,
// drawing the same shapes into a 1024 x 1024 32-bit picture: filled rectangles (large and
// small), one-pixel lines in every direction (long and short), wide round-capped lines, filled
// ellipses and filled even-odd polygons. Each shape is one call on both sides (cairo builds the
// path and fills or strokes it), as a program drawing shape by shape does.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/graphics.h"

namespace {

using namespace zeb;

constexpr int kSize = 1024;

struct TShape {
  int X1, Y1, X2, Y2;
};

// Count boxes (or lines from corner to corner) inside the picture, each side between MinSide
// and MaxSide pixels long in either direction.
std::vector<TShape> Shapes(int Count, int MinSide, int MaxSide, unsigned Seed) {
  std::mt19937 random(Seed);
  std::uniform_int_distribution<int> side(MinSide, MaxSide), sign(0, 1);
  std::vector<TShape> shapes;
  while (static_cast<int>(shapes.size()) < Count) {
    const int w = side(random) * (sign(random) ? 1 : -1),
              h = side(random) * (sign(random) ? 1 : -1);
    std::uniform_int_distribution<int> x(std::max(0, -w), kSize - 1 - std::max(0, w));
    std::uniform_int_distribution<int> y(std::max(0, -h), kSize - 1 - std::max(0, h));
    const int x1 = x(random), y1 = y(random);
    shapes.push_back({x1, y1, x1 + w, y1 + h});
  }
  return shapes;
}

std::vector<std::vector<TPoint>> Polygons(int Count, int Vertices, int Radius, unsigned Seed) {
  std::mt19937 random(Seed);
  std::uniform_int_distribution<int> centre(Radius, kSize - 1 - Radius), offset(-Radius, Radius);
  std::vector<std::vector<TPoint>> polygons(static_cast<size_t>(Count));
  for (auto& polygon : polygons) {
    const int cx = centre(random), cy = centre(random);
    for (int i = 0; i < Vertices; ++i)
      polygon.push_back({cx + offset(random), cy + offset(random)});
  }
  return polygons;
}

struct TOurs {
  TBitmap32 Bitmap{kSize, kSize, 0xFFFFFF};
  TCanvas Canvas{&Bitmap};
};

struct TCairo {
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  cairo_t* Context = cairo_create(Surface);
  TCairo() {
    cairo_set_antialias(Context, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(Context, 0.2, 0.4, 0.6);
  }
  ~TCairo() {
    cairo_destroy(Context);
    cairo_surface_destroy(Surface);
  }
};

// Registers a pair whose sides draw every shape once per iteration.
void RegisterDrawing(const std::string& Case, std::function<void(TCanvas&)> Ours,
                     std::function<void(cairo_t*)> Reference) {
  zebbench::RegisterPair(
      Case,
      [Ours](benchmark::State& state) {
        TOurs ours;
        ours.Canvas.Pen().SetColor(0x996633);
        ours.Canvas.Brush().SetColor(0x996633);
        for (auto _ : state) Ours(ours.Canvas);
        benchmark::DoNotOptimize(ours.Bitmap.Pixels().data());
      },
      [Reference](benchmark::State& state) {
        TCairo cairo;
        for (auto _ : state) Reference(cairo.Context);
        cairo_surface_flush(cairo.Surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(cairo.Surface));
      });
}

void RegisterRectangles(const std::string& Case, std::vector<TShape> Rects) {
  RegisterDrawing(
      Case,
      [Rects](TCanvas& canvas) {
        for (const TShape& r : Rects) canvas.FillRect({r.X1, r.Y1, r.X2, r.Y2});
      },
      [Rects](cairo_t* cr) {
        for (const TShape& r : Rects) {
          cairo_rectangle(cr, r.X1, r.Y1, r.X2 - r.X1, r.Y2 - r.Y1);
          cairo_fill(cr);
        }
      });
}

// Lines of Width pixels; a pixel's centre is at (x + 1/2, y + 1/2) in cairo's coordinates.
void RegisterLines(const std::string& Case, std::vector<TShape> Lines, int Width) {
  RegisterDrawing(
      Case,
      [Lines, Width](TCanvas& canvas) {
        canvas.Pen().SetWidth(Width);
        for (const TShape& l : Lines) {
          canvas.MoveTo(l.X1, l.Y1);
          canvas.LineTo(l.X2, l.Y2);
        }
      },
      [Lines, Width](cairo_t* cr) {
        cairo_set_line_width(cr, Width);
        cairo_set_line_cap(cr, Width > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        for (const TShape& l : Lines) {
          cairo_move_to(cr, l.X1 + 0.5, l.Y1 + 0.5);
          cairo_line_to(cr, l.X2 + 0.5, l.Y2 + 0.5);
          cairo_stroke(cr);
        }
      });
}

void RegisterEllipses(const std::string& Case, std::vector<TShape> Boxes) {
  RegisterDrawing(
      Case,
      [Boxes](TCanvas& canvas) {
        canvas.Pen().SetStyle(psClear);
        for (const TShape& b : Boxes) canvas.Ellipse(b.X1, b.Y1, b.X2, b.Y2);
      },
      [Boxes](cairo_t* cr) {
        for (const TShape& b : Boxes) {
          cairo_save(cr);
          cairo_translate(cr, (b.X1 + b.X2) / 2.0, (b.Y1 + b.Y2) / 2.0);
          cairo_scale(cr, std::abs(b.X2 - b.X1) / 2.0, std::abs(b.Y2 - b.Y1) / 2.0);
          cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
          cairo_restore(cr);
          cairo_fill(cr);
        }
      });
}

void RegisterPolygons(const std::string& Case, std::vector<std::vector<TPoint>> Shapes) {
  RegisterDrawing(
      Case,
      [Shapes](TCanvas& canvas) {
        canvas.Pen().SetStyle(psClear);
        for (const auto& polygon : Shapes) canvas.Polygon(polygon);
      },
      [Shapes](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        for (const auto& polygon : Shapes) {
          for (const TPoint& p : polygon) cairo_line_to(cr, p.X, p.Y);
          cairo_close_path(cr);
          cairo_fill(cr);
        }
      });
}

}  // namespace

int main(int argc, char** argv) {
  RegisterRectangles("FillRect 100 large (300-700 px)", Shapes(100, 300, 700, 1));
  RegisterRectangles("FillRect 20000 small (2-16 px)", Shapes(20000, 2, 16, 2));
  RegisterLines("1-pixel lines 2000 long (0-900 px per axis)", Shapes(2000, 0, 900, 3), 1);
  RegisterLines("1-pixel lines 50000 short (0-12 px per axis)", Shapes(50000, 0, 12, 4), 1);
  RegisterLines("5-pixel lines 2000 (0-200 px per axis)", Shapes(2000, 0, 200, 5), 5);
  RegisterEllipses("filled ellipses 500 (10-300 px)", Shapes(500, 10, 300, 6));
  RegisterPolygons("filled polygons 500 (8 vertices, 200 px)", Polygons(500, 8, 100, 7));
  return zebbench::RunPairs(argc, argv, "cairo image surface, antialiasing off", 5);
}
