// Section "Vectors and matrices": an ASC table of flower measurements read into a TMatrix, its
// per-column statistics, a histogram picture and the distance matrix of the first plants.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/stringl.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"
#include "platform/textfile.h"
#include "sections.h"

namespace zebdemo {

namespace {

using TTableRows = std::vector<std::vector<std::string>>;

std::string Fixed(double x, int decimals) {
  return zeb::strff(x, 1, decimals);
}

// The column names and row names of an ASC file whose header flags both (the numbers come from
// TMatrix::ImportASC).
struct TAscNames {
  std::vector<std::string> Columns, Rows;
};

// Opens the file a second time because ImportASC returns only the numbers. After the header come
// the column names, then each row's name followed by its nrColumns values, which are read and
// dropped to reach the next row name. Reading stops at the first name ReadName does not deliver,
// so the lists can be shorter than the counts.
TAscNames ReadNames(const std::string& fileName, int nrColumns, int nrRows) {
  TAscNames names;
  zeb::TTextFile f(fileName);
  f.Reset();
  zeb::SkipASCHeader(f);
  zeb::TASCBodyReader body(f);
  std::string name;
  for (int c = 0; c < nrColumns && body.ReadName(name); ++c) names.Columns.push_back(name);
  double value = 0;
  for (int r = 0; r < nrRows && body.ReadName(name); ++r) {
    names.Rows.push_back(name);
    for (int c = 0; c < nrColumns; ++c) body.ReadValue(value);
  }
  f.Close();
  return names;
}

// One table row per matrix column; names.Columns must hold a name for every column of m.
void ShowColumnStatistics(Report& report, const zeb::TMatrix& m, const TAscNames& names) {
  TTableRows rows{
      {"column", "mean", "variance", "Q1", "median", "Q3", "skewness", "kurtosis", "min", "max"}};
  for (int c = 1; c <= m.NrOfColumns(); ++c) {
    double mean = 0, variance = 0, q1 = 0, q2 = 0, q3 = 0, skew = 0, kurt = 0, lo = 0, hi = 0;
    // Each call covers the range from (c, 0) to (c, 0), which the paragraph written by
    // DemoVectorsMatrices describes as all rows of column c.
    m.MeanVar(c, 0, c, 0, mean, variance);
    m.Quartiles(c, 0, c, 0, q1, q2, q3);
    m.SkewKurtSample(c, 0, c, 0, skew, kurt);
    m.MinMax(c, 0, c, 0, lo, hi);
    rows.push_back({names.Columns[c - 1], Fixed(mean, 3), Fixed(variance, 4), Fixed(q1, 3),
                    Fixed(q2, 3), Fixed(q3, 3), Fixed(skew, 3), Fixed(kurt, 3), Fixed(lo, 1),
                    Fixed(hi, 1)});
  }
  report.Table(rows);
}

// Bars of the bin counts with the bin bounds below them.
std::string HistogramPicture(const std::vector<int>& counts, double firstBin, double binWidth,
                             const std::string& title) {
  // Pixel layout: the bars share x from kLeft to kWidth - 10 (430 px) and the tallest reaches from
  // kHeight - kBottom up to kTop (196 px). With 10 bins each bar is 43 px wide, and a bin of count
  // 5 when the largest is 10 is 98 px high.
  constexpr int kWidth = 480, kHeight = 260, kLeft = 40, kBottom = 36, kTop = 28;
  // counts must not be empty; the floor of 1 keeps unit finite when every bin is zero.
  const int maxCount = std::max(1, *std::max_element(counts.begin(), counts.end()));
  const double barWidth = static_cast<double>(kWidth - kLeft - 10) / counts.size();
  const double unit = static_cast<double>(kHeight - kBottom - kTop) / maxCount;
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"260\" "
      "font-family=\"sans-serif\" font-size=\"11\">\n"
      "<rect width=\"480\" height=\"260\" fill=\"white\"/>\n";
  svg += "<text x=\"240\" y=\"16\" text-anchor=\"middle\">" + title + "</text>\n";
  for (size_t i = 0; i < counts.size(); ++i) {
    // SVG y grows downward, so each bar stands on the baseline at y = 224 and its top is at 224 -
    // h.
    const double x = kLeft + i * barWidth, h = counts[i] * unit;
    svg += "<rect x=\"" + Fixed(x + 1, 1) + "\" y=\"" + Fixed(kHeight - kBottom - h, 1) +
           "\" width=\"" + Fixed(barWidth - 2, 1) + "\" height=\"" + Fixed(h, 1) +
           "\" fill=\"#6a9fd8\" stroke=\"#2060c0\"/>\n";
    // The count sits 3 px above its bar; the lower bound of the bin is written 14 px under the
    // baseline, centred on the bar's left edge.
    svg += "<text x=\"" + Fixed(x + barWidth / 2, 1) + "\" y=\"" +
           Fixed(kHeight - kBottom - h - 3, 1) + "\" text-anchor=\"middle\">" +
           std::to_string(counts[i]) + "</text>\n";
    svg += "<text x=\"" + Fixed(x, 1) + "\" y=\"" + std::to_string(kHeight - kBottom + 14) +
           "\" text-anchor=\"middle\">" + Fixed(firstBin + i * binWidth, 1) + "</text>\n";
  }
  // The baseline runs from x = 40 to x = 470 at y = 224, under every bar.
  svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(kHeight - kBottom) +
         "\" x2=\"" + std::to_string(kWidth - 10) + "\" y2=\"" + std::to_string(kHeight - kBottom) +
         "\" stroke=\"black\"/>\n";
  return svg + "</svg>\n";
}

}  // namespace

void DemoVectorsMatrices(Report& report) {
  report.BeginSection("Vectors and matrices");
  const std::string fileName = (report.DataDir() / "flowers.asc").string();
  zeb::TMatrix m(nullptr);
  m.SetName("Flowers");
  std::string comment;
  const int result = m.ImportASC(fileName, comment);
  if (result != zeb::ascOK) {
    report.Paragraph("data/flowers.asc could not be read: ImportASC returned " +
                     std::to_string(result));
    report.Summary("vectors and matrices: ImportASC failed with " + std::to_string(result));
    return;
  }
  const TAscNames names = ReadNames(fileName, m.NrOfColumns(), m.NrOfRows());
  report.Paragraph("data/flowers.asc (\"" + comment + "\") read by TMatrix.ImportASC: " +
                   std::to_string(m.NrOfColumns()) + " columns x " + std::to_string(m.NrOfRows()) +
                   " rows. Statistics per column over all rows: sample variance, quartiles at "
                   "(n + 1)q, bias-corrected skewness and excess kurtosis.");
  ShowColumnStatistics(report, m, names);

  // Histogram of the petal length: every plant counted, varieties separate clearly.
  const int column = 3;
  // Column 3 of the table, binned from 0.5 to 7.0 in steps of 0.5; the text below reports the
  // underflow and overflow counts Histogram returns beside the bins.
  const double firstBin = 0.5, lastBin = 7.0, binWidth = 0.5;
  zeb::TIntVector histo(nullptr);
  int underflow = 0, overflow = 0, maxCnt = 0;
  m.Histogram(column, 0, column, 0, firstBin, lastBin, binWidth, &histo, underflow, overflow,
              maxCnt);
  // HistogramPicture takes a std::vector, so the bin counts are copied out of the TIntVector.
  const std::vector<int> counts(histo.Elements().begin(), histo.Elements().end());
  const std::string title = "Histogram of " + names.Columns[column - 1] + " (cm), bins of 0.5";
  // The file is written under the same name that Image puts into the img tag, so the picture in
  // the page refers to this file.
  report.AttachFile("petal_length_histogram.svg",
                    HistogramPicture(counts, firstBin, binWidth, title), "histogram (SVG)");
  report.Image("petal_length_histogram.svg", title);
  report.Pre(
      "bins: " + std::to_string(counts.size()) + "  underflow: " + std::to_string(underflow) +
      "  overflow: " + std::to_string(overflow) + "  largest bin: " + std::to_string(maxCnt));

  // Euclidean distances between the first eight plants (rows).
  constexpr int kShown = 8;
  zeb::TMatrix head(nullptr);
  // Resize and CopyFrom take the column count before the row count, as GetVal takes the column
  // first: head gets every measurement of the first kShown plants. m needs at least kShown rows,
  // and names.Rows needs kShown names.
  head.Resize(m.NrOfColumns(), kShown);
  head.CopyFrom(&m, 1, 1, m.NrOfColumns(), kShown, 1, 1);
  zeb::TMatrix dist(nullptr);
  dist.Resize(kShown, kShown);
  head.CalcDistMat(zeb::dmEuclid, &dist);
  report.Paragraph("Euclidean distances between the first " + std::to_string(kShown) +
                   " plants (CalcDistMat over the four measurements):");
  TTableRows rows{{""}};
  for (int j = 1; j <= kShown; ++j) rows[0].push_back(names.Rows[j - 1]);
  for (int i = 1; i <= kShown; ++i) {
    rows.push_back({names.Rows[i - 1]});
    // dist.GetVal(j, i) is the distance between plants i and j, placed in table row i, column j.
    for (int j = 1; j <= kShown; ++j) rows.back().push_back(Fixed(dist.GetVal(j, i), 2));
  }
  report.Table(rows);
  double nearest = 0, farthest = 0;
  // Only the largest value, farthest, goes into the summary.
  dist.MinMax(0, 0, 0, 0, nearest, farthest);
  // The mean of column 3 is computed here as its Sum divided by the number of rows.
  report.Summary("vectors and matrices: " + std::to_string(m.NrOfRows()) + " plants x " +
                 std::to_string(m.NrOfColumns()) + " measurements, mean " +
                 names.Columns[column - 1] + " " +
                 Fixed(m.Sum(column, 0, column, 0) / m.NrOfRows(), 3) +
                 " cm, largest distance among the first " + std::to_string(kShown) + " plants " +
                 Fixed(farthest, 2));
}

}  // namespace zebdemo
