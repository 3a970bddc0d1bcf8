/*
 * Shows the axis scaling, number notation and convex hull routines as report tables and an SVG
 * picture. ShowAxisScaling runs CalcScalePars over fixed ranges and tick counts and lists the
 * ticks each layout produces. ShowNotations feeds fixed values to the string formatters.
 * DemoElementaryMath then reads points.txt, builds the hull, measures it and attaches an SVG drawn
 * by HullPicture. The layout count from ShowAxisScaling and the hull figures go into the section
 * summary.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/stringl.h"
#include "core/zebbase.h"
#include "numerics/math1.h"
#include "numerics/math2.h"
#include "platform/stringlist.h"
#include "sections.h"

namespace zebdemo {

namespace {

using TTableRows = std::vector<std::vector<std::string>>;

// A number with up to 12 significant digits, without trailing zeros.
std::string Num(long double x) {
  char text[32];
  // General format with precision 12 drops trailing zeros. The long double is narrowed to double
  // for this to_chars call.
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(x),
                                 std::chars_format::general, 12)
                       .ptr;
  return std::string(text, end);
}

// ---------------------------------------------------------------------------------------------
// Axis scaling

// Returns the number of layouts shown.
int ShowAxisScaling(Report& report) {
  report.Paragraph(
      "Axis scaling: for a range and a wished number of ticks, CalcScalePars chooses a tick "
      "distance of 1, 2 or 5 times a power of ten (negative for a falling range), the first "
      "tick at or just behind the start and the number of sub-intervals between two ticks.");
  const struct {
    long double lo, hi;
  } ranges[] = {{0, 37}, {-7, 7}, {1, 0}, {0.0013L, 0.0171L}, {1e5L, 3.7e6L}};
  TTableRows rows{{"range", "NTicks", "FirstTick", "TickDist", "NrSubTicks", "ticks"}};
  for (const auto& range : ranges) {
    for (const int nTicks : {4, 10}) {
      long double firstTick = 0, tickDist = 0;
      uint16_t subTicks = 0;
      // A false result gives a "no layout" row with empty cells, and no ticks are listed for it.
      if (!zeb::CalcScalePars(nTicks, range.lo, range.hi, firstTick, tickDist, subTicks)) {
        rows.push_back({Num(range.lo) + " .. " + Num(range.hi), std::to_string(nTicks), "no layout",
                        "", "", ""});
        continue;
      }
      // The ticks up to the end of the range (a falling range has a negative distance).
      std::string ticks = Num(firstTick);
      // At most 50 further ticks are listed. A zero distance lists only the first tick, so the
      // loop can neither run away nor divide by zero.
      for (int i = 1; i <= 50 && tickDist != 0; ++i) {
        long double tick = firstTick + i * tickDist;
        // Dividing by tickDist makes the test work in either direction: listing stops once a tick
        // lies more than a thousandth of a distance past hi. With first tick 0 and distance 10 on
        // 0..37, it lists 0 10 20 30, and then 40 gives 0.3 and stops.
        if ((tick - range.hi) / tickDist > 1e-3L) break;
        // A sum such as -7 + 7·1 can land a tiny distance off zero, and this shows it as a plain
        // 0.
        if (std::fabs(tick / tickDist) < 1e-9L) tick = 0;  // rounding noise of the sum
        ticks += "  " + Num(tick);
      }
      rows.push_back({Num(range.lo) + " .. " + Num(range.hi), std::to_string(nTicks),
                      Num(firstTick), Num(tickDist), std::to_string(subTicks), ticks});
    }
  }
  report.Table(rows);
  // The header row is not counted: 5 ranges × 2 tick counts give 10, including any "no layout"
  // rows.
  return static_cast<int>(rows.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Number notations

void ShowNotations(Report& report) {
  report.Paragraph(
      "Number notations: engineering notation with a unit prefix (with the prefix as decimal "
      "point for negative Digits), exponent notation with a 0.ddd mantissa, and the IEEE bit "
      "image of the double.");
  TTableRows real{{"x", "EEngStr(x,3)", "EEngStr(x,-2)", "MakeEFormat(x,12,4)", "FPNumToHex(x)"}};
  for (const double x : {4700.0, 0.000012, -2345.678, 1.0, 3.3e-10, 9.81e7, 0.0}) {
    real.push_back({Num(x), zeb::EEngStr(x, 3), zeb::EEngStr(x, -2), zeb::MakeEFormat(x, 12, 4),
                    zeb::FPNumToHex(x)});
  }
  report.Table(real);

  TTableRows integers{{"n", "Roman(n)", "Hex(n,4)", "Bin(n,12)"}};
  for (const int n : {7, 255, 1994, 2024, -1}) {
    integers.push_back({std::to_string(n), zeb::Roman(n), zeb::Hex(n, 4), zeb::Bin(n, 12)});
  }
  report.Table(integers);

  TTableRows angles{{"angle", "dfDeg", "dfDegMin", "dfDegMinSec", "dfNumeric"}};
  for (const double x : {12.5042, -0.5, 47.258333, 359.99999}) {
    angles.push_back(
        {Num(x), zeb::DegreeToStr(x, zeb::dfDeg, 2), zeb::DegreeToStr(x, zeb::dfDegMin, 1),
         zeb::DegreeToStr(x, zeb::dfDegMinSec, 1), zeb::DegreeToStr(x, zeb::dfNumeric, 3)});
  }
  report.Table(angles);
}

// ---------------------------------------------------------------------------------------------
// Convex hull

// The points of a file with "x y" per line; other lines (comments, blank lines) are skipped.
zeb::TPDblArray ReadPoints(const std::filesystem::path& path) {
  zeb::TStringList lines;
  lines.LoadFromFile(path.string());
  zeb::TPDblArray points;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines.Strings(i);
    const char* end = line.data() + line.size();
    zeb::TPointDouble p;
    auto [next, ec] = std::from_chars(line.data(), end, p.X);
    // from_chars does not skip leading blanks. A line is used only if it starts with a number
    // followed by a space, so lines with a leading blank, a tab separator or a single number are
    // dropped.
    if (ec != std::errc() || next == end || *next != ' ') continue;
    while (next != end && *next == ' ') ++next;
    // Anything after the second number is ignored.
    if (std::from_chars(next, end, p.Y).ec == std::errc()) points.push_back(p);
  }
  return points;
}

// The points as circles and the hull as a polygon, in a picture with y upwards.
std::string HullPicture(const zeb::TPDblArray& points, const zeb::TPDblArray& hull) {
  constexpr double kWidth = 480, kHeight = 320, kMargin = 16;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  zeb::OuterRectOfPolygon(points, minX, minY, maxX, maxY);
  // A single scale for both axes keeps the picture's proportions. The 1e-300 floor avoids dividing
  // by zero when all points share an x or a y.
  const double scale = std::min((kWidth - 2 * kMargin) / std::max(maxX - minX, 1e-300),
                                (kHeight - 2 * kMargin) / std::max(maxY - minY, 1e-300));
  const auto px = [&](const zeb::TPointDouble& p) {
    // y is flipped so that larger values are drawn higher up.
    return zeb::strff(kMargin + (p.X - minX) * scale, 1, 1) + "," +
           zeb::strff(kHeight - kMargin - (p.Y - minY) * scale, 1, 1);
  };
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"320\">\n";
  svg += "<rect width=\"480\" height=\"320\" fill=\"white\"/>\n<polygon points=\"";
  for (const auto& p : hull) svg += px(p) + " ";
  svg += "\" fill=\"#cfe3ff\" stroke=\"#2060c0\" stroke-width=\"1.5\"/>\n";
  for (const auto& p : points) {
    // px returns "x,y", and splitting at the comma gives the cx and cy attributes.
    const std::string xy = px(p);
    const auto comma = xy.find(',');
    svg += "<circle cx=\"" + xy.substr(0, comma) + "\" cy=\"" + xy.substr(comma + 1) +
           "\" r=\"3\" fill=\"#c03020\"/>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace

void DemoElementaryMath(Report& report) {
  report.BeginSection("Elementary math");
  const int layouts = ShowAxisScaling(report);
  ShowNotations(report);

  const zeb::TPDblArray points = ReadPoints(report.DataDir() / "points.txt");
  zeb::TPDblArray hull;
  zeb::Convex2DHull(points, hull);
  const double area = zeb::PolygonArea(hull);
  const double perimeter = zeb::PolygonLength(hull, true);
  report.Paragraph(
      "Convex hull of the sample points of data/points.txt: the corners run counter-clockwise, "
      "starting with the first one counter-clockwise of straight down from the centroid.");
  report.AttachFile("convex_hull.svg", HullPicture(points, hull), "convex hull (SVG)");
  report.Image("convex_hull.svg", "points and their convex hull");
  TTableRows corners{{"corner", "x", "y"}};
  for (size_t i = 0; i < hull.size(); ++i) {
    corners.push_back({std::to_string(i + 1), Num(hull[i].X), Num(hull[i].Y)});
  }
  report.Table(corners);
  report.Pre("points: " + std::to_string(points.size()) +
             "\nhull corners: " + std::to_string(hull.size()) +
             "\narea: " + zeb::strff(area, 1, 2) + "\nperimeter: " + zeb::strff(perimeter, 1, 2));
  report.Summary("elementary math: " + std::to_string(layouts) + " axis layouts, hull of " +
                 std::to_string(points.size()) + " points has " + std::to_string(hull.size()) +
                 " corners, area " + zeb::strff(area, 1, 2) + ", perimeter " +
                 zeb::strff(perimeter, 1, 2));
}

}  // namespace zebdemo
