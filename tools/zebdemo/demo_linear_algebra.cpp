// Section "Linear algebra": the 4 x 4 system of data/system.asc solved through the inverse of
// its matrix, with the determinant, a condition estimate and the residual of the solution.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/filesys.h"
#include "core/stringl.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"
#include "sections.h"

namespace zebdemo {

namespace {

std::string Fixed(double x, int decimals) {
  return zeb::strff(x, 1, decimals);
}

// Exponent notation without the blank the layout keeps for a sign.
std::string Scientific(double x) {
  // find_first_not_of gives npos for a text of only blanks; std::min turns that into the text's
  // size, so substr returns an empty string instead of throwing.
  const std::string text = zeb::strff(x, 9, -2);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// Lays out m as a table: a header row of column labels after an empty corner cell, then one row
// per matrix row; GetVal takes the column before the row, so m.GetVal(c, r) is row r, column c.
void ShowMatrix(Report& report, const zeb::TMatrix& m, int decimals) {
  std::vector<std::vector<std::string>> rows{{""}};
  for (int c = 1; c <= m.NrOfColumns(); ++c) rows[0].push_back("column " + std::to_string(c));
  for (int r = 1; r <= m.NrOfRows(); ++r) {
    rows.push_back({"row " + std::to_string(r)});
    for (int c = 1; c <= m.NrOfColumns(); ++c)
      rows.back().push_back(Fixed(m.GetVal(c, r), decimals));
  }
  report.Table(rows);
}

// √Σ v² of the vector's elements.
double Length(const zeb::TVector& v) {
  double squares = 0.0;
  // Indices run from 1 to NrOfElem, as they do for every vector and matrix in this file.
  for (int i = 1; i <= v.NrOfElem(); ++i) squares += v.GetVal(i) * v.GetVal(i);
  return std::sqrt(squares);
}

}  // namespace

void DemoLinearAlgebra(Report& report) {
  report.BeginSection("Linear algebra");
  zeb::TMatrix system(nullptr);
  system.SetName("System");
  std::string comment;
  const int result = system.ImportASC((report.DataDir() / "system.asc").string(), comment);
  const int n = system.NrOfRows();
  // A system of n equations needs n + 1 columns, the last holding b: 4 rows with 5 columns pass,
  // while 4 rows with 4 columns stop here.
  if (result != zeb::ascOK || system.NrOfColumns() != n + 1) {
    report.Paragraph(
        "data/system.asc could not be read as a system of n rows and n + 1 columns "
        "(ImportASC returned " +
        std::to_string(result) + ")");
    report.Summary("linear algebra: data/system.asc could not be read");
    return;
  }
  zeb::TMatrix a(nullptr), inverse(nullptr);
  a.Resize(n, n);
  // The left n x n block of the file becomes A; column n + 1 is left out.
  a.CopyFrom(&system, 1, 1, n, n, 1, 1);
  zeb::TVector b(nullptr), x(nullptr), ax(nullptr);
  b.Resize(n);  // CopyColToVec fills the vector without resizing it
  system.CopyColToVec(&b, n + 1, 1, n);
  report.Paragraph("data/system.asc (\"" + comment +
                   "\"): the matrix A and the right-hand side b "
                   "in the last column.");
  ShowMatrix(report, system, 2);

  // Invert works on inverse itself, so A is copied first; a stays intact for the residual,
  // determinant and norms below.
  inverse.Clone(&a);
  if (!inverse.Invert()) {
    report.Paragraph("A is singular: TMatrix.Invert refused it.");
    report.Summary("linear algebra: the sample matrix is singular");
    return;
  }
  inverse.Multiply(&b, &x);
  a.Multiply(&x, &ax);
  // ax now holds A·x - b; for an exact solution every element would be zero, so its length
  // measures the rounding error of the inverse.
  for (int i = 1; i <= n; ++i) ax.SetVal(i, ax.GetVal(i) - b.GetVal(i));
  const double determinant = a.Determinant();
  // The product of the two spectral norms is at least 1; the larger it is, the more the solution
  // can move for a small change of b.
  const double condition = a.Norm(zeb::ntSpectral) * inverse.Norm(zeb::ntSpectral);
  const double residual = Length(ax);

  report.Paragraph("The inverse of A (TMatrix.Invert):");
  ShowMatrix(report, inverse, 5);
  std::string solution = "x = A⁻¹·b:";
  for (int i = 1; i <= n; ++i) solution += " " + Fixed(x.GetVal(i), 6);
  report.Pre(solution + "\ndeterminant of A:                  " + Fixed(determinant, 4) +
             "\ncondition ‖A‖₂·‖A⁻¹‖₂ (spectral):    " + Fixed(condition, 4) +
             "\nresidual ‖A·x - b‖₂:                " + Scientific(residual));
  report.Summary("linear algebra: " + std::to_string(n) + " x " + std::to_string(n) +
                 " system solved, determinant " + Fixed(determinant, 4) + ", condition " +
                 Fixed(condition, 2) + ", residual " + Scientific(residual));
}

}  // namespace zebdemo
