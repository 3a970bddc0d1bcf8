// Section "Distributions and open arrays": quantiles and tail probabilities of the common test
// distributions, their densities drawn into an integer array and saved as a PNG picture, and
// the flower measurements analysed as a plain 2-D array.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/stringl.h"
#include "numerics/matrix.h"
#include "numerics/openarrays.h"
#include "numerics/statis.h"
#include "sections.h"

namespace zebdemo {

namespace {

using TTableRows = std::vector<std::vector<std::string>>;

std::string Fixed(double x, int decimals) {
  return zeb::strff(x, 1, decimals);
}

// Four significant digits with the full exponent (tails reach 1e-300, beyond strff's layouts).
std::string Scientific(double x) {
  char text[32];
  // Precision 3 in scientific form gives one digit before the point and three after, which is four
  // significant digits. 32 characters hold any double in that form, so result.ec is not checked.
  const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 3);
  return std::string(text, result.ptr);
}

void ShowQuantiles(Report& report) {
  // The last probability pushes each quantile far into its upper tail.
  const std::array<double, 6> probabilities{0.9, 0.95, 0.975, 0.99, 0.999, 0.999999};
  TTableRows rows{{"p", "normal", "t (5 df)", "t (30 df)", "chi² (10 df)", "F (5, 20 df)"}};
  for (double p : probabilities) {
    rows.push_back({zeb::strff(p, 1, 6), Fixed(zeb::nDistriQuantile(p), 6),
                    Fixed(zeb::tDistriQuantile(p, 5), 6), Fixed(zeb::tDistriQuantile(p, 30), 6),
                    Fixed(zeb::chi2DistriQuantile(p, 10), 6),
                    Fixed(zeb::FDistriQuantile(p, 5, 20), 6)});
  }
  report.Paragraph("Quantiles x with P(X <= x) = p:");
  report.Table(rows);
}

void ShowTailProbabilities(Report& report) {
  // The chi² column is evaluated at x², so x = 37 asks for P(X > 1369) with 10 df.
  const std::array<double, 6> xs{2, 5, 10, 20, 30, 37};
  TTableRows rows{{"x", "normal P(Z > x)", "t (5 df) P(T > x)", "chi² (10 df) P(X > x²)",
                   "F (5, 20 df) P(F > x)"}};
  for (double x : xs) {
    rows.push_back({Fixed(x, 0), Scientific(zeb::nDistriIntegralUpper(x)),
                    Scientific(zeb::tDistriIntegralUpper(x, 5)),
                    Scientific(zeb::chi2DistriIntegralUpper(x * x, 10)),
                    Scientific(zeb::FDistriIntegralUpper(x, 5, 20))});
  }
  report.Paragraph(
      "Upper tail probabilities, computed directly (not as 1 - P(X <= x)), so they keep "
      "their digits far into the tail:");
  report.Table(rows);
}

// The densities on [-4, 4] as coloured curves in an array of pixel colours ([x][y], y down).
zeb::TInt2DArray DensityPicture() {
  // The scale 0.42 sits a little above the normal peak of about 0.399. It maps density 0 to row
  // 170 (180 - 10) and density 0.42 to row 10 (170 - 160), so the curves stay inside the margins.
  constexpr int kWidth = 320, kHeight = 180, kMargin = 10;
  constexpr zeb::TColor kWhite = 0xFFFFFF, kGrey = 0xC0C0C0;
  zeb::TInt2DArray pixels(kWidth, zeb::TIntArray(kHeight, static_cast<int>(kWhite)));
  const auto toY = [&](double density) {
    return kHeight - kMargin -
           static_cast<int>(std::lrint(density / 0.42 * (kHeight - 2 * kMargin)));
  };
  // This draws a grey baseline at density 0 (row 170) and a grey vertical line at column 160.
  // Column 160 maps to t = -4 + 8·160/319, about 0.0125.
  for (int x = 0; x < kWidth; ++x) pixels[x][toY(0)] = kGrey;
  pixels[kWidth / 2].assign(kHeight, static_cast<int>(kGrey));
  const std::array<std::pair<std::function<double(double)>, zeb::TColor>, 3> curves{{
      {[](double t) { return zeb::nDistriDensity(t); }, 0xC06020},     // blue
      {[](double t) { return zeb::tDistriDensity(t, 5); }, 0x30A030},  // green
      {[](double t) { return zeb::tDistriDensity(t, 1); }, 0x2020D0},  // red
  }};
  for (const auto& [density, colour] : curves) {
    // previous starts at the first sample's own y, so column 0 draws a single pixel.
    int previous = toY(density(-4.0));
    for (int x = 0; x < kWidth; ++x) {
      // Dividing by kWidth - 1 maps columns 0..319 onto [-4, 4] with both ends hit exactly.
      const int y = toY(density(-4.0 + 8.0 * x / (kWidth - 1)));
      // Filling every row between this y and the previous one joins the steep parts of a curve
      // into an unbroken line instead of scattered dots.
      for (int yy = std::min(y, previous); yy <= std::max(y, previous); ++yy) {
        pixels[x][yy] = static_cast<int>(colour);
      }
      previous = y;
    }
  }
  return pixels;
}

// Median of every measurement per variety (ten plants each), Percentile on row ranges of the
// plain [column][row] array, and the exact Mann-Whitney U test of petal length A against B.
void ShowFlowerVarieties(Report& report) {
  zeb::TMatrix m(nullptr);
  std::string comment;
  if (m.ImportASC((report.DataDir() / "flowers.asc").string(), comment) != zeb::ascOK) {
    report.Paragraph("data/flowers.asc could not be read");
    return;
  }
  zeb::TDouble2DArray plants;
  // This copies all matrix columns and rows into plants, which the later plants[petal][a] lookups
  // index as [column][row] from 0.
  m.CopyToArray(plants, 1, m.NrOfColumns(), 1, m.NrOfRows());
  constexpr int kPlantsPerVariety = 10;
  const std::array<std::string, 4> measurements{"sepal length", "sepal width", "petal length",
                                                "petal width"};
  TTableRows rows{{"variety", measurements[0], measurements[1], measurements[2], measurements[3]}};
  zeb::TDouble2DArray medians(measurements.size(), zeb::TDoubleArray(3));
  for (int variety = 0; variety < 3; ++variety) {
    // Rows must be grouped by variety, ten plants each: A in rows 0..9, B in 10..19 and C in
    // 20..29.
    const int first = variety * kPlantsPerVariety, last = first + kPlantsPerVariety - 1;
    rows.push_back({std::string(1, static_cast<char>('A' + variety))});
    for (int c = 0; c < static_cast<int>(measurements.size()); ++c) {
      medians[c][variety] = zeb::PercentileArray(50, plants, c, first, c, last);
      rows.back().push_back(Fixed(medians[c][variety], 2));
    }
  }
  report.Paragraph("Medians per variety (PercentileArray over row ranges of the array):");
  report.Table(rows);
  const std::string stored = (report.OutDir() / "variety_medians.txt").string();
  // The round-trip sentence appears only when StoreArray returns 0. Otherwise nothing is reported
  // about storing.
  if (zeb::StoreArray(stored, medians, "medians of the flower measurements per variety") == 0) {
    zeb::TDouble2DArray loaded;
    std::string loadedComment;
    // The medians count as identical only if LoadArray returns 0 and every nested element compares
    // equal.
    const bool same = zeb::LoadArray(stored, loaded, loadedComment) == 0 && loaded == medians;
    report.Paragraph(std::string("The medians stored with StoreArray (variety_medians.txt) ") +
                     (same ? "read back identical with LoadArray." : "did NOT read back."));
  }

  // U counts the pairs in which the B plant has the longer petal (ties count one half).
  const int petal = 2;
  double u = 0;
  for (int a = 0; a < kPlantsPerVariety; ++a) {
    for (int b = kPlantsPerVariety; b < 2 * kPlantsPerVariety; ++b) {
      const double pa = plants[petal][a], pb = plants[petal][b];
      // Each of the 100 A/B pairs adds 1, 0.5 or 0. If every B petal is longer, U is 100.
      u += pb > pa ? 1.0 : pb == pa ? 0.5 : 0.0;
    }
  }
  // Ties can make U a half-integer, so its floor is taken. For U = 87.5, whole is 87, the
  // paragraph names P(U >= 87) and UDistriIntegralUpper receives 86.
  const int whole = static_cast<int>(std::floor(u));
  report.Paragraph(
      "Mann-Whitney U of petal length, B longer than A: U = " + Fixed(u, 1) + " of " +
      std::to_string(kPlantsPerVariety * kPlantsPerVariety) +
      " pairs; exact one-sided P(U >= " + std::to_string(whole) + ") = " +
      Scientific(zeb::UDistriIntegralUpper(kPlantsPerVariety, kPlantsPerVariety, whole - 1)) +
      " under the null hypothesis of equal distributions.");
}

}  // namespace

void DemoDistributions(Report& report) {
  report.BeginSection("Distributions and open arrays");
  ShowQuantiles(report);
  ShowTailProbabilities(report);
  const std::string picture = (report.OutDir() / "densities.png").string();
  const int saved = zeb::SaveArrayAsImg(picture, DensityPicture(), 2);
  // Any result other than 0 is shown as a number in place of the picture.
  if (saved == 0) {
    report.Image("densities.png",
                 "densities on [-4, 4]: normal (blue), t with 5 df (green), t with 1 df (red); "
                 "drawn into an integer array and written by SaveArrayAsImg");
  } else {
    report.Paragraph("SaveArrayAsImg returned " + std::to_string(saved));
  }
  ShowFlowerVarieties(report);
  // The summary calls the quantile and tail routines again instead of reusing the table cells.
  report.Summary("distributions: normal 0.975 quantile " + Fixed(zeb::nDistriQuantile(0.975), 6) +
                 ", P(Z > 37) = " + Scientific(zeb::nDistriIntegralUpper(37)));
}

}  // namespace zebdemo
