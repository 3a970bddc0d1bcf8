// TMatrix: the general two-dimensional array of doubles of the numerics library.
//
// Storage is one contiguous column-major buffer: column c (1-based) occupies the cells
// [(c-1)·NrOfRows(), c·NrOfRows()) of Data(), so a column is a contiguous run of rows. At least
// one cell is always allocated, even when a dimension is 0. Cell indices are 1-based, column
// first; reads outside the matrix give 0 and writes outside it are ignored.
//
// Ranges given as LowCol/HighCol and LowRow/HighRow are normalised with MakeValidColRange and
// MakeValidRowRange (both bounds 0 select the whole dimension; otherwise each bound is limited to
// 1 .. size and the pair is ordered). Range routines never raise for bad ranges.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/zebbase.h"
#include "numerics/column_major_store.h"
#include "numerics/containers.h"
#include "platform/component.h"
#include "platform/stream.h"
#include "platform/textfile.h"

namespace zeb {

class TVector;
class TIntVector;
class TIntMatrix;
namespace lu {
struct TFactors;
}

class EZEBMatrixError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

// A user-defined distance between the rows Row1 and Row2 (DistanceOfObjects with dmUserDef).
using TOnCalcDistanceEvent =
    std::function<void(TObject* Sender, int Row1, int Row2, double& Distance)>;

// Tag kinds of the matrix XML fragments, and their tag names (shared by all matrix classes).
enum TMatXmlTag : uint8_t {
  xmlMatNumCols,
  xmlMatNumRows,
  xmlMatNumLayers,
  xmlMatNumTimeSlots,
  xmlMatCell,
  xmlMatBegin,
  xmlMatEnd,
  xmlInvalid
};
inline constexpr TNameTable<8> MatXmlTagNames = {"numcols", "numrows", "numplanes", "numtimeslots",
                                                 "cell",    "matrix",  "/matrix",   "invalidtag"};

// The state of a matrix while it reads an XML fragment (BeginXmlRead, ProcessXmlTag): the counts
// read so far, whether the first cell is still to come, and the most cells the input can hold
// (-1: no limit besides memory).
struct TMatXmlReadState {
  int NumCols = 1;
  int NumRows = 1;
  bool FirstCell = true;
  int64_t CellLimit = -1;
};

// The matrix norms of TMatrix::Norm.
enum TNormType : uint8_t { ntColwise, ntRowwise, ntSpectral, ntFrobenius };

class TMatrix : public TComponent {
 public:
  using TCell = double;
  static constexpr int DefaultPrecision1 = 15;
  static constexpr int DefaultPrecision2 = -1;

  // A 1 x 1 matrix holding 0, empty DataID, precisions 15 and -1.
  explicit TMatrix(TComponent* AOwner);

  // From a TMatrix: size, DataID, cells, precisions and the four event handlers (no OnChange).
  void Assign(TPersistent* Source) override;

  // ---- shape and properties -----------------------------------------------------------------
  int NrOfColumns() const { return FCells.NrCols(); }
  void SetNrOfColumns(int Value);  // negative counts as 0, then Resize(Value, NrOfRows())
  int NrOfRows() const { return FCells.NrRows(); }
  void SetNrOfRows(int Value);  // Resize(NrOfColumns(), max(0, Value))
  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }
  // ix <= 1 addresses precision 1, any other ix precision 2; writes are limited to -1 .. 25.
  int Precision(int ix) const { return FPrecis[ix <= 1 ? 0 : 1]; }
  void SetPrecision(int ix, int Value);

  // ---- events ----------------------------------------------------------------------------------
  TNotifyEvent OnChange;
  TSortExchgEvent OnSortExchange;
  TOnCalcDistanceEvent OnCalcDistance;
  TOnPercentDoneEvent OnPercentDone;

  // ---- element access --------------------------------------------------------------------------
  // The cell (Nc, Nr), 0 when an index is out of range.
  double GetVal(int Nc, int Nr) const { return FCells.Get(Nc, Nr); }
  // Stores Value and fires OnChange when both indices are in range; otherwise does nothing.
  void SetVal(int Nc, int Nr, double Value) {
    if (!FCells.IsValidCell(Nc, Nr)) return;
    FCells.At(Nc, Nr) = Value;
    Changed();
  }
  double Elem(int Nc, int Nr) const { return GetVal(Nc, Nr); }
  void SetElem(int Nc, int Nr, double Value) { SetVal(Nc, Nr, Value); }

  // Raw column-major storage for bulk kernels (persistence, linear algebra): column c (1-based)
  // is Data()[(c-1)·NrOfRows() .. c·NrOfRows()-1]. Writers through Data() call Changed()
  // themselves once they are done.
  const double* Data() const { return FCells.Data(); }
  double* Data() { return FCells.Data(); }
  // Column Nc (1-based) as a contiguous span of NrOfRows() cells; empty when Nc is out of range.
  std::span<const double> Column(int Nc) const { return FCells.Column(Nc); }

  // Fires OnChange (if assigned).
  void Changed() {
    if (OnChange) OnChange(this);
  }
  // Fires OnChange Count times when a handler is assigned: the per-cell notification of the
  // routines that store as if through SetVal, without any cost when nobody listens.
  void NotifyCells(size_t Count);
  // Raises EZEBMatrixError "Component "Name": Problem".
  [[noreturn]] void RaiseError(std::string_view Problem) const;
  // Fires OnPercentDone (if assigned).
  void PercDone(TObject* Sender, int Percent);

  // ---- shape -----------------------------------------------------------------------------------
  // Negative sizes count as 0; cells inside the old and new size keep their values, new cells
  // are 0; OnChange unless the size is unchanged. True, also for an unchanged size. Raises
  // EZEBMatrixError when memory fails.
  bool Resize(int Nc, int Nr);
  bool ResizeAndClear(int Nc, int Nr);
  // Takes over the size and all cells of MatSource (nullptr: nothing); OnChange per cell (when
  // a handler is assigned) and once at the end, as if every cell went through SetVal.
  void Clone(const TMatrix* MatSource);
  // False when the index is out of range or the matrix has only one column (row).
  bool RemoveColumn(int col);
  bool RemoveRow(int row);
  // Both indices must be valid, otherwise nothing happens.
  void ExchangeColumns(int c1, int c2);
  void ExchangeRows(int r1, int r2);
  void MirrorColumns();
  void MirrorRows();
  // NrOfColumns and NrOfRows exchange; raises EZEBMatrixError when memory fails.
  bool Transpose();
  void MakeValidColRange(int& Low, int& High) const;
  void MakeValidRowRange(int& Low, int& High) const;

  // ---- filling and element-wise arithmetic ----------------------------------------------------
  // Each routine fires OnChange once. The random fills draw one number per cell of the range,
  // columns outer and rows inner, from the platform generator (numerics/math1.h GRandom for the
  // normal values).
  void Fill(double value);
  void Fill(int LowCol, int HighCol, int LowRow, int HighRow, double value);
  void FillDiag(double value);
  void FillRandomUniform(double RangeLow, double RangeHigh);
  void FillRandomUniform(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow,
                         double RangeHigh);
  void FillRandomGauss(double Mean, double StdDev);
  void FillRandomGauss(int LowCol, int HighCol, int LowRow, int HighRow, double Mean,
                       double StdDev);
  void SMult(double Scalar);
  void SAdd(double Scalar);
  // False, nothing changed, when MatB is nil or of another size.
  bool Add(const TMatrix* MatB);
  bool Subtract(const TMatrix* MatB);
  // MatRes := this .* MatB (resized to this size). OnChange of both MatRes and this matrix.
  bool EMult(const TMatrix* MatB, TMatrix* MatRes);

  // ---- copying ---------------------------------------------------------------------------------
  // The copies into this matrix skip destination cells outside it and fire OnChange per stored
  // cell (when a handler is assigned) and, except CopyFromArray, once at the end.
  //
  // Source bounds limited to 1 .. source size and ordered (0 means 1, not "all"); the block
  // lands with its first cell at (DestCol, DestRow). MatSource may be this matrix, overlapping.
  void CopyFrom(const TMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                int SourceRowHi, int DestCol, int DestRow);
  // The same from an integer matrix (dense or sparse).
  void CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                int SourceRowHi, int DestCol, int DestRow);
  // The vector range (normalised by the vector) along row DestRow (dimX) or down column DestCol
  // (dimY); other Dim values do nothing.
  void CopyFromVec(TDims Dim, const TVector* VecSource, int Source1stElem, int SourceLastElem,
                   int DestCol, int DestRow);
  void CopyFromVec(const TVector* VecSource, int Source1stElem, int SourceLastElem, int DestCol,
                   int DestRow);
  // DestVec (not resized) is filled with 0 and receives the normalised range of the row (Row
  // limited to 1 .. NrOfRows), cut to its size, from element 1 on.
  void CopyRowToVec(TVector* DestVec, int Row, int FirstCol, int LastCol) const;
  void CopyColToVec(TVector* DestVec, int Col, int FirstRow, int LastRow) const;
  // DestArray[c - LowCol][r - LowRow] for the normalised range. The integer form rounds halves
  // to even and raises EZEBMatrixError for a cell outside the int range (or NaN), leaving
  // DestArray unchanged.
  void CopyToArray(TDouble2DArray& DestArray, int LowCol, int HighCol, int LowRow,
                   int HighRow) const;
  void CopyToArray(TInt2DArray& DestArray, int LowCol, int HighCol, int LowRow, int HighRow) const;
  // SrcArray[i][j] goes to (Col + i, Row + j). The array must be rectangular: a ragged one is
  // refused with EZEBMatrixError before any cell is written.
  void CopyFromArray(const TDouble2DArray& SrcArray, int Col, int Row);
  void CopyFromArray(const TInt2DArray& SrcArray, int Col, int Row);

  // ---- statistics and search over a range -----------------------------------------------------
  // The cells of the normalised range, columns outer and rows inner, go to the statistics of
  // numerics/containers.h (stats::). Variance is the sample variance from two passes about the
  // mean: one cell gives 0, two cells their true variance. An empty range gives 0 throughout
  // (Quartiles false).
  double Sum(int LoC, int LoR, int HiC, int HiR) const;
  double Trace() const;
  void MinMax(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum,
              double& Maximum) const;
  void MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
               double& Variance) const;
  // Raise EZEBMatrixError for a negative cell (GeometricMean) or a cell <= 0 (HarmonicMean).
  double GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  double HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  void SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                double& Kurtosis) const;
  void SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                      double& Kurtosis) const;
  bool Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                 double& Q3) const;
  // Rank percentile without interpolation: prob limited to 0 .. 100, the cell of 0-based rank
  // round((n - 1)·prob/100) (halves to even) in ascending order, so the median of 1, 2, 3 is 2.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const;
  // The same over SampleSize cells drawn with replacement (a random column, then a random row of
  // the range, from the platform generator as it stands; it is not reseeded). SampleSize <= 0 or
  // not below the number of cells: the exact percentile above.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                    int SampleSize) const;
  // Number of cells with RangeLow <= x <= RangeHigh.
  int CountValues(int LowCol, int HighCol, int LowRow, int HighRow, double RangeLow,
                  double RangeHigh) const;
  // The cell closest to Value, the first found (columns outer) on ties; 0, 0 without cells.
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, double Value, int& ColIx,
            int& RowIx) const;
  // Binary search in a sorted column: the row holding Value, else the closer of the two rows
  // enclosing it (the higher one on equal distance); 0 for a column outside the matrix.
  int FindInSortedColumn(int Col, bool ColIsAscending, double Value) const;
  // Counts the cells of the normalised range into round(|LastBin - FirstBin|/BinWidth) + 1 bins
  // of Histo (resized); every cell in [FirstBin, LastBin + BinWidth) lands in a bin. False, with
  // nothing counted, for a nil Histo, BinWidth <= 0, bounds that are not finite or more than
  // 500 bins.
  bool Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin,
                 double BinWidth, TIntVector* Histo, int& Underflow, int& Overflow,
                 int& MaxCnt) const;
  // ResultArray[c-1][r-1] := cell > Threshold; returns the number of true cells.
  int Dichotomize(double Threshold, TBool2DArray& ResultArray) const;
  // Pearson correlation over all cells of two matrices of one size (EZEBMatrixError "matrices
  // do not match" otherwise), with sums taken about the means; 0 for 2 cells or fewer and when
  // either matrix has all cells equal.
  double Correlate(const TMatrix* OtherMat) const;
  // Column means (dimX) or row means (dimY) into Means, resized to their number.
  void MeanVec(TDims Dim, TVector* Means) const;
  // Per column (orHoriz) or per row (orVert): min, max, sum or mean of its cells into DestVec,
  // resized to their number; a line without cells gives 0.
  void EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const;
  // Per column (row): subtracts the mean; Means (resized) receives the means.
  void MeanCenterColumns(TVector* Means);
  void MeanCenterRows(TVector* Means);
  // Per column (row) with variance v > 0: x := (x - mean)/sqrt(v). Means and StdDevs receive
  // the means and sqrt(v) at the line's index when given (they are not resized).
  void StandardizeColumns(TVector* Means, TVector* StdDevs);
  void StandardizeRows(TVector* Means, TVector* StdDevs);
  // Per column (row): med := Percentile(50), d := |med - Percentile(RefQuant)|; with d > 0,
  // x := (x - med)/d. Medians and QuantDiffs receive med and d at the line's index when given.
  void QNormalizeColumns(double RefQuant, TVector* Medians, TVector* QuantDiffs);
  void QNormalizeRows(double RefQuant, TVector* Medians, TVector* QuantDiffs);

  // ---- sorting ---------------------------------------------------------------------------------
  // SortRows orders the rows LowRow .. HighRow by their cell in column SortColIx with the comb
  // sort of SortArray (numerics/math1.h), its gap starting at the count less one. An exchange moves
  // the cells of LowCol .. HighCol, plus the key cell when SortColIx lies outside them, and fires
  // OnSortExchange(this, 2, row1, row2, LowCol, HighCol). SortCols is the mirror image: columns
  // by their cell in row SortRowIx, OnSortExchange(this, 1, col1, col2, LowRow, HighRow).
  // Fewer than two lines or a key outside the matrix: nothing; otherwise OnChange at the end.
  void SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);

  // ---- distances between rows ------------------------------------------------------------------
  // The rows are the objects; sums over all columns. dmJaccard Σxy/(Σx² + Σy² - Σxy) and dmDice
  // 2Σxy/(Σx² + Σy²) are similarities: 1 for identical rows, including two all-zero rows (which
  // would otherwise divide 0 by 0). dmManhattan Σ|x - y|, dmEuclid sqrt(Σ(x - y)²), dmEuclidSqr
  // Σ(x - y)². dmUserDef: 0, or what OnCalcDistance makes of it. A row outside the matrix reads
  // as zeros.
  double DistanceOfObjects(TDistMode Mode, int obj1, int obj2) const;
  // All row distances into DMat, which must be NrOfRows x NrOfRows already: -2 when DMat is nil
  // or its column count differs from NrOfRows, -1 when it is not square (DMat unchanged), else
  // 0 with a zero diagonal, d(i, j) at (i, j) and (j, i), and DMat's OnChange once. The values
  // equal DistanceOfObjects bit for bit on every processor: the vector code that computes them
  // does the same operations in the same order, without fused multiply-add. DMat may be this
  // matrix.
  int CalcDistMat(TDistMode Mode, TMatrix* DMat) const;

  // ---- fingerprint -----------------------------------------------------------------------------
  // 64 hex digits: one CRC-32 per byte of the cells' little-endian images, columns outer.
  std::string CRCofData() const;

  // ---- decompositions ------------------------------------------------------------------------
  // LU factorisation of the square matrix with scaled row pivoting (in every column the row with
  // the largest entry relative to its row's largest magnitude becomes the pivot row, the later
  // row on ties). The matrix counts as singular when one of its rows is zero or when a pivot
  // does not stand out of the rounding errors its elimination can carry (n·eps times the
  // magnitudes that went into it): a test that follows the scale of the matrix, so 1e-101·I is
  // regular and [[.1, .2, .3], [.4, .5, .6], [.7, .8, .9]] is singular.
  //
  // Replaces the matrix by its inverse; true on success. False, with the matrix unchanged and no
  // OnChange, for a non-square or empty matrix, a singular one or an abort. Clears
  // AbortMathProc, then every column of the factorisation and every column of the inverse adds
  // 1 to ProcStat, calls MathFeedBackProc and stops when AbortMathProc is set. Raises
  // EZEBMatrixError "not enough memory on heap" when work storage fails. The work storage is one
  // copy of the matrix, which is factored and inverted in place and then replaces the cells,
  // and 128 columns of n cells for the inverse's solve.
  //
  // The factorisation and the inverse update their trailing blocks with matrix products (see
  // the products below), so beyond a few columns their last bits depend on the processor. On
  // every processor the residual |A·A⁻¹ - I| stays within a few n·eps·cond(A), and the inverses
  // of two processors differ by a few n·eps·cond(A) times the largest cell of the inverse
  // (cond(A) = |A|₁·|A⁻¹|₁).
  bool Invert();
  // (-1)^exchanges · Π U(i, i), multiplied without intermediate under- or overflow (only a
  // determinant outside the double range gives 0 or ±inf); 0 for a non-square, empty or
  // singular matrix.
  double Determinant() const;
  // MatL (unit lower) and MatU (upper) with MatL·MatU = this matrix with its rows exchanged;
  // NumPerm is the sign of the row permutation, +1 or -1. Both are resized to n x n and fire
  // OnChange once. False, MatL, MatU and NumPerm unchanged, for a non-square, empty or singular
  // matrix or a nil MatL or MatU; EZEBMatrixError when MatL and MatU are one object or this
  // matrix. This matrix is not changed. The factors are computed in new cells that become MatU's;
  // L is written into MatL's own cells when MatL is n x n already.
  bool LUdecomposition(TMatrix* MatL, TMatrix* MatU, int& NumPerm) const;
  // MatL := L with L·Lᵀ = this matrix, from its lower triangle (row >= column); the whole of
  // MatL is written (n x n, zero above the diagonal, OnChange once). False, MatL unchanged, for
  // a matrix that is not square, empty or not positive definite (a pivot that is not > 0) or a
  // nil MatL; EZEBMatrixError when MatL is this matrix. This matrix is never changed.
  // Beyond 64 columns the factor is updated by matrix products, so its last bits depend on
  // the processor; on every processor |A - L·Lᵀ| <= gamma(n + 3)·|L|·|Lᵀ| cell by cell (gamma as
  // for the products below).
  bool CholeskyDecomp(TMatrix* MatL) const;
  // Sweeps over the indices i: with r and c the sums of |off-diagonal cells| of row i and column
  // i, row i is divided and column i multiplied by f = sqrt(r / c). An index whose row or column
  // holds only zeros is left alone. The sweeps stop when every f of a sweep lies within
  // [1/1.05, 1.05] (or after MaxBalanceSweeps). False, nothing changed, for a non-square matrix;
  // otherwise true and OnChange once.
  bool Balance();
  static constexpr int MaxBalanceSweeps = 200;
  // ---- products --------------------------------------------------------------------------------
  // Cells are (column, row) as everywhere; the sums run in double. A cell is a sum of K products
  // (K the shared dimension), added in the same order on every processor, but the processor's
  // fastest kernel (AVX-512 or AVX2 with fused multiply-add, else plain code) decides whether
  // each product is rounded before it is added, so the last bits of a cell can differ between
  // machines. On every machine a cell c lies within gamma(K + 2)·Σ_k |a_k·b_k| of the exact sum,
  // with gamma(n) = n·u/(1 - n·u) and u = 2^-53, so two machines agree to within twice that. The
  // matrix-vector products keep that bound with K the length of VecB; thisᵀ · VecB is summed in
  // vector lanes whose grouping also depends on the kernel. The result must be another
  // object than the operands (EZEBMatrixError otherwise); it is resized and each of its cells
  // fires its OnChange (when a handler is assigned), this matrix fires OnChange once at the end.
  // False, with nothing changed, for a nil argument or sizes that do not fit.
  //   Multiply              MatRes := this · MatB   (NrOfColumns = MatB.NrOfRows)
  //   MultiplyTransposed    MatRes := this · MatBᵀ  (equal column counts)
  //   TransposeAndMultiply  MatRes := thisᵀ · MatB  (equal row counts)
  bool Multiply(const TMatrix* MatB, TMatrix* MatRes);
  bool MultiplyTransposed(const TMatrix* MatB, TMatrix* MatRes);
  bool TransposeAndMultiply(const TMatrix* MatB, TMatrix* MatRes);
  // VecRes := this · VecB (VecB.NrOfElem = NrOfColumns) and VecRes := thisᵀ · VecB
  // (VecB.NrOfElem = NrOfRows); VecRes is resized to the length of the result.
  bool Multiply(const TVector* VecB, TVector* VecRes);
  bool TransposeAndMultiply(const TVector* VecB, TVector* VecRes);
  // The cross-product matrix MatRes := (thisᵀ · this)/Norm, NrOfColumns x NrOfColumns: each
  // pair of columns is computed once and mirrored, so MatRes is exactly symmetric. The result
  // columns are spread over NThreads threads (values below 1 count as 1; the second form uses
  // every processor); the result does not depend on NThreads. Follows the progress and abort
  // convention of the library: ProcStat grows by 1 per result column; an abort returns false
  // after every worker has stopped, MatRes then holds a partial result. False, MatRes
  // unchanged, for a nil MatRes and for Norm = 0 or NaN; EZEBMatrixError when MatRes is this
  // matrix. Like the products, a cell may differ in its last bits between machines: it lies
  // within gamma(K + 3)·Σ_k |a_ki·a_kj| / |Norm| of the exact value, K = NrOfRows (the division
  // rounds once more).
  bool Square(TMatrix* MatRes, double Norm, int NThreads);
  bool Square(TMatrix* MatRes, double Norm);
  // ---- norms and derived matrices ----------------------------------------------------------
  // ntColwise: the largest column sum of |cells|; ntRowwise: the largest row sum; ntFrobenius:
  // sqrt(Σ cell²), computed without overflow or underflow of the squares; ntSpectral: the largest
  // singular value (Golub-Reinsch, at most 29 QR sweeps per value). 0 for an empty matrix.
  // ntSpectral follows the progress and abort convention of the library: it clears AbortMathProc,
  // adds 1 to ProcStat per column of the bidiagonal reduction and per singular value and returns 0
  // when aborted; a singular value that does not converge, and so a matrix with NaN or infinite
  // cells, raises EZEBMatrixError "near singular covariance matrix". The other norms carry NaN and
  // infinity through. A spectral norm beyond the double range is +Inf. ntSpectral works on a copy
  // of the cells and a further O(NrOfRows + NrOfColumns) of scratch.
  double Norm(TNormType nt) const;
  // Replaces every column by its Order-th forward differences (cell r := cell r+1 - cell r,
  // Order times) and removes the last Order rows (OnChange from the resize). Nothing happens
  // unless 1 <= Order <= MaxDiffOrder and Order < NrOfRows.
  void Diff(int Order);
  static constexpr int MaxDiffOrder = 10;
  // HatMat := X·(XᵀX)⁻¹·Xᵀ, NrOfRows x NrOfRows, with X this matrix (which fires no event). False,
  // HatMat unchanged, for a nil HatMat, when XᵀX is singular (Invert) or on an abort;
  // EZEBMatrixError when HatMat is this matrix. Made of the products and Invert, its cells (which
  // lie in [-1, 1]) depend on the processor in their last bits, by a few n·eps·cond(XᵀX) with n
  // the number of rows.
  bool CalcHatMatrix(TMatrix* HatMat) const;

  // ---- persistence -----------------------------------------------------------------------------
  // Readers check every count and index they read against what their input can hold before
  // anything is allocated, and change the matrix only once the input was read whole (the XML
  // readers store cells as they go, but only after the closing tag has been found). Errors of
  // the platform's files and streams pass through SaveBinary and the XML writers; the other
  // routines report failure by their result.
  //
  // Cell values are written as the shortest decimal text that reads back to the same double
  // ("0.1", "-0", "5e-324", "1.7976931348623157e+308"); NaN and infinities as NAN, INF, -INF.

  // ASC text (tables of numbers with a four-line header, see core/filesys.h). The header has the
  // four flags FALSE; the comment is Comment with line breaks made blanks, or "Exported by ZEB
  // TMatrix component: " followed by FName when Comment is empty. Each of the NrOfRows lines
  // holds the NrOfColumns values of a row, separated by tabs: Precision >= 0 writes
  // strff(x, 12, Precision) (fixed point with Precision decimals), Precision < 0 the exact text
  // above. NaN and infinities are written NAN, which the format reads as 0.
  // Result 0; -1 when the file cannot be created or written; -2 when the matrix has no cells (the
  // format needs at least one column and one row).
  int ExportAsASC(const std::string& FName, int Precision, const std::string& Comment) const;
  // The same with a table of texts: CustData[t][r - 1] is text column t + 1 of row r. The
  // nominal-variables flag is TRUE (when CustData has columns), the line after the header holds
  // the number of text columns T (no column names follow: the flag is FALSE), and every row line
  // ends with its T texts, quoted as ASCQuotedName quotes them (line breaks become blanks). Rows
  // missing in a text column are written as "".
  int ExportAsASC(const std::string& FName, int Precision, const std::string& Comment,
                  const TStr2DArray& CustData) const;
  // Reads an ASC file: -8 when it does not exist (or cannot be opened), else the code of
  // ReadHeaderOfASC (-1 .. -4, -9), then the body: column names, row attributes (-5 when one is
  // not a number) and row names are skipped. With the nominal-variables flag, the count of text
  // columns T follows the header (-7 when it is not a whole number >= 0, -9 when that many texts
  // per row cannot be in the file), a names line names the NrOfColumns numeric columns and then
  // the T text columns, and the T texts close every row. A value that is not a number gives -6
  // (NAN and ### read as 0), so does a file ending inside a row; a file ending at a row
  // boundary gives the rows read. On 0 the matrix takes the size and values read and OnChange
  // fires once; on any other result the matrix is unchanged. Comment receives line 1.
  int ImportASC(const std::string& FName, std::string& Comment);
  // The same, CustData receiving the texts as [text column][row - 1] (empty without the
  // nominal-variables flag); unchanged unless the result is 0.
  int ImportASC(const std::string& FName, std::string& Comment, TStr2DArray& CustData);

  // Binary files: the 4096-byte header of numerics/containers.h (NrOfColumns, NrOfRows, no
  // layers, no time slots, DataID, format 1), then the cells as little-endian doubles, the
  // column index running fastest, then the row: cell (c, r) is value (r-1)·NrOfColumns + (c-1).
  // The file is padded with zero bytes to a whole number of 4096-byte records.
  //
  // The counts, DataID and format code of the header. True only for a 2-D matrix file: layers 0,
  // time slots 0, format 1 and no negative count. False, outputs unchanged, when the file
  // cannot be opened or is shorter than the header.
  bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID,
                        int& Format) const;
  // DataID is stored with at most 255 bytes. EFCreateError when the file cannot be created.
  void SaveBinary(const std::string& FName) const;
  // 0: the matrix holds the file's cells and DataID, OnChange fired once. Otherwise unchanged:
  // -1 the file cannot be opened, -2 the header is not that of a 2-D double matrix (see
  // ReadBinaryHeader) or the file is shorter than a header, -3 the file is too short for the
  // cells its header announces (the padding of the last record is not required).
  int LoadBinary(const std::string& FName);

  // XML: the envelope of the suite (tag "matrix", version "1.0", id DataID) around the body
  //   <numcols>NrOfColumns</numcols>
  //   <numrows>NrOfRows</numrows>
  //   <cell ix="c" iy="r">value</cell>      one per cell, columns outer, rows inner
  // followed by </matrix>. The stream form writes the same lines, each ending with CR LF.
  void WriteToXMLStream(TStream& OutStream, bool CreateHeader, const std::string& DataID) const;
  void WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, const std::string& DataID,
                          int Indent = 0) const;
  // EInOutError when the file cannot be created.
  void SaveAsXMLFile(const std::string& FName, const std::string& DataID) const;
  // Find the next envelope of a matrix whose id matches DataID (case and surrounding blanks
  // ignored; an empty DataID takes the first) and hand its tags to ProcessXmlTag; tags of other
  // names are passed over. False, the matrix unchanged, when there is no such envelope, when its
  // closing tag is missing, or when the counts declare more cells than the body can hold. The
  // stream is left behind the envelope's closing tag (at its start position when none is found).
  bool ReadFromXMLStream(TStream& InStream, const std::string& DataID);
  bool ReadFromOpenXMLFile(TTextFile& f, const std::string& DataID);
  // False when the file does not exist.
  bool LoadFromXMLFile(const std::string& FName, const std::string& DataID);
  // Starts reading a fragment: the counts start from the current size, the next cell tag is the
  // first one, and the counts may declare at most InputBytes / XmlMinCellBytes cells (the
  // shortest cell element naming its cell, <cell ix=1 iy=1/>, has 17 bytes). The readers above
  // call it with the size of the envelope's body; a caller that feeds ProcessXmlTag itself
  // should pass the size of its input (a negative InputBytes sets no limit besides memory).
  void BeginXmlRead(int64_t InputBytes);
  static constexpr int64_t XmlMinCellBytes = 17;
  // One tag of a fragment; 0 to go on, 1 at the end tag, -1 for an invalid tag.
  //   numcols / numrows: the content, read as a decimal integer, becomes the column / row count
  //     (negative counts as 0); the storage follows at the first cell.
  //   numplanes, numtimeslots, matrix: nothing.
  //   cell: at the first cell the matrix is resized to the counts and cleared (-1 and no change
  //     when they declare more cells than the input can hold, see BeginXmlRead); the value, read
  //     from the content with ScanFPNum (exponent allowed, '.' as decimal point; a text that is
  //     not a number gives 0; NAN, INF and -INF give NaN and the infinities), is stored through
  //     SetVal at column ix="...", row iy="..." (cells outside the matrix are ignored).
  //   /matrix: 1; a fragment without cells gets its counts here.
  int ProcessXmlTag(TMatXmlTag xmltag, std::string_view attribs, std::string_view content);

  // Plain text: line 1 holds LoC LoR HiC HiR of the stored block (ranges normalised first,
  // separated by one blank; an empty dimension gives High = Low - 1), then one value per line in
  // the exact text, columns outer, rows inner. True when the file was written whole.
  bool StoreOnFile(int LoC, int LoR, int HiC, int HiR, const std::string& FileName) const;
  // Reads that file. With AdjustMatrixSize the matrix is resized to HiC x HiR (within the budget
  // below); without it, a block beyond the matrix gives false. A value that cannot be read
  // leaves its cell unchanged. False, matrix unchanged, also when the file cannot be opened,
  // line 1 is not a valid block (four integers, 1 <= Low <= High + 1) or the file ends before
  // the block's values. OnChange fires on success (and from Resize).
  bool LoadFromFile(const std::string& FileName, bool AdjustMatrixSize);
  // AutoDetect: a plain table of numbers. Every line holding a digit is a row, the items on it
  // (separated by white space) are its columns. With AdjustMatrixSize the matrix becomes rows x
  // (most items on a row) and is cleared first (false, unchanged, beyond the budget below);
  // without, items outside the matrix are ignored. An item that is not a number (NAN, INF and
  // -INF are) leaves its cell unchanged. False when the file cannot be opened.
  bool LoadFromFile(const std::string& FileName, bool AdjustMatrixSize, bool AutoDetect);
  // Binary stream, little-endian, no header: LoC, LoR, HiC, HiR (ranges normalised) as 10-byte
  // extended numbers (WriteExtendedToStream), then the cells of the block as 10-byte extended
  // numbers (each double exactly), columns outer, rows inner. A nullptr stream writes nothing.
  void SaveToStream(TStream* OutStream, int LoC, int LoR, int HiC, int HiR) const;
  // The same; a nullptr OutStream is first created (the caller owns it).
  void SaveToStream(TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) const;
  // Reads that form from the stream's position; the indices are rounded to integers. False,
  // matrix unchanged and stream back at its position, for a nullptr stream, indices beyond the
  // Integer range or not forming a valid block, fewer bytes left than the block's values take,
  // or a block that does not fit (as for LoadFromFile). On success the stream is behind the
  // block and OnChange fires (and from Resize).
  bool LoadFromStream(TStream* InStream, bool AdjustMatrixSize);
  // The loaders that resize to indices read from their input make at most this many cells, or
  // MaxAdjustCellsPerByte per byte of the input when that is more: a file holding a block of a
  // larger matrix may ask for the cells around the block, but not for unbounded memory.
  static constexpr int64_t MaxAdjustCells = int64_t{1} << 24;
  static constexpr int64_t MaxAdjustCellsPerByte = 64;

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  // Runs Allocate and returns its result; a failed allocation raises "not enough memory on heap".
  template <class F>
  decltype(auto) OnHeap(F&& Allocate) const;
  // A zero-filled buffer of max(1, Cells) cells; raises "not enough memory on heap" on failure.
  std::vector<double> AllocateCells(size_t Cells) const;
  size_t CellCount() const { return FCells.CellCount(); }
  // MatB is a matrix of this size.
  bool HasSizeOf(const TMatrix* MatB) const;
  // The per-line work of MeanCenter*, Standardize* and QNormalize* (Rows: rows, else columns).
  void MeanCenterLines(bool Rows, TVector* Means);
  void StandardizeLines(bool Rows, TVector* Means, TVector* StdDevs);
  void QNormalizeLines(bool Rows, double RefQuant, TVector* Medians, TVector* QuantDiffs);
  // CopyFromArray for double and int arrays.
  template <class Array>
  void CopyArrayCells(const Array& SrcArray, int Col, int Row);
  // The block LowCol..HighCol x LowRow..HighRow after range normalisation (0-based inside);
  // empty when the matrix has no cells.
  TColumnBlock<double> RangeBlock(int LowCol, int HighCol, int LowRow, int HighRow) const {
    return FCells.Block(LowCol, HighCol, LowRow, HighRow);
  }

  // ---- decompositions ----
  // Factors a copy of the square matrix without progress ticks and returns it; empty when the
  // matrix is not square, is empty or is singular.
  std::vector<double> Factorize(lu::TFactors& Factors) const;
  // products: MatRes := op(this)·op(MatB) and VecRes := op(this)·VecB, op as the flags say,
  // with the checks and events of the public products.
  bool Product(bool TransSelf, const TMatrix* MatB, bool TransB, TMatrix* MatRes);
  bool Product(bool TransSelf, const TVector* VecB, TVector* VecRes);
  void RefuseAliasedResult(const TMatrix* Operand, const TMatrix* MatRes) const;
  // Square: the columns First .. First + Count - 1 (0-based) of the cross-product matrix.
  void SquareColumns(int First, int Count, double Norm, TMatrix& Res) const;
  // Norm(ntSpectral).
  double LargestSingularValue() const;

  TMatXmlReadState FXmlRead;  // reading an XML fragment

  TColumnMajorStore<double> FCells;
  std::string FDataID;
  int FPrecis[2] = {DefaultPrecision1, DefaultPrecision2};
};

// One stored cell of a sparse TIntMatrix (1-based indices).
struct TSpMatElemInt {
  int colidx = 0;
  int rowidx = 0;
  int value = 0;
};

// The storage order of sparse entries: by column, then by row.
inline bool EntryBefore(const TSpMatElemInt& e, int Nc, int Nr) {
  return e.colidx < Nc || (e.colidx == Nc && e.rowidx < Nr);
}

// TIntMatrix: the 32-bit integer counterpart of TMatrix, with an optional sparse storage.
//
// Dense storage is one contiguous column-major buffer of int32 cells, laid out as in TMatrix.
// Sparse storage keeps the entries sorted by (column, row), at most one per cell; cells without
// an entry are 0. A sparse matrix grows when a cell beyond its size is set, but never shrinks
// below the dimensions it was given (Resize, NrOfColumns, NrOfRows).
//
// Integer results (Sum, Trace, the element-wise arithmetic) are computed in 64 bits; a result
// that does not fit 32 bits raises EZEBMatrixError and leaves the matrix unchanged, instead of
// wrapping around. Members that work on the dense storage only raise EZEBMatrixError on a
// sparse matrix ("needs dense storage"); SparseToArray converts it.
class TIntMatrix : public TComponent {
 public:
  using TCell = int32_t;
  // A dense 1 x 1 matrix holding 0.
  explicit TIntMatrix(TComponent* AOwner);
  // A sparse 0 x 0 matrix without entries; capacity and growth step AllocBy (at least 1).
  static std::unique_ptr<TIntMatrix> CreateSparse(TComponent* AOwner, int AllocBy);

  // From a TIntMatrix: storage mode, size, DataID, cells or entries and the three event
  // handlers (no OnChange).
  void Assign(TPersistent* Source) override;

  // ---- shape and properties -----------------------------------------------------------------
  int NrOfColumns() const { return FIsSparse ? FSparseNCol : FCells.NrCols(); }
  void SetNrOfColumns(int Value);  // negative counts as 0, then Resize
  int NrOfRows() const { return FIsSparse ? FSparseNRow : FCells.NrRows(); }
  void SetNrOfRows(int Value);
  const std::string& DataID() const { return FDataID; }
  void SetDataID(const std::string& Value) { FDataID = Value; }
  bool IsSparse() const { return FIsSparse; }

  TNotifyEvent OnChange;
  TSortExchgEvent OnSortExchange;
  TOnPercentDoneEvent OnPercentDone;

  // ---- element access --------------------------------------------------------------------------
  // The cell (Nc, Nr), 0 outside the matrix (and, sparse, for a cell without an entry).
  int GetVal(int Nc, int Nr) const {
    if (FIsSparse) return SparseGetVal(Nc, Nr);
    return FCells.Get(Nc, Nr);
  }
  // Dense: stores Value and fires OnChange when the cell lies inside the matrix, else nothing.
  // Sparse: any Nc, Nr >= 1 is accepted; the matrix grows to hold the cell.
  void SetVal(int Nc, int Nr, int Value) {
    if (FIsSparse) {
      SparseSetVal(Nc, Nr, Value);
      return;
    }
    if (!FCells.IsValidCell(Nc, Nr)) return;
    FCells.At(Nc, Nr) = Value;
    Changed();
  }
  int Elem(int Nc, int Nr) const { return GetVal(Nc, Nr); }
  void SetElem(int Nc, int Nr, int Value) { SetVal(Nc, Nr, Value); }

  // Dense column-major storage (column c at (c-1)·NrOfRows()); empty span for a sparse matrix.
  std::span<const int32_t> Column(int Nc) const;

  void Changed() {
    if (OnChange) OnChange(this);
  }
  // Fires OnChange Count times when a handler is assigned: the per-cell notification of the
  // routines that store as if through SetVal, without any cost when nobody listens.
  void NotifyCells(size_t Count);
  // Raises EZEBMatrixError "Component "Name": Problem".
  [[noreturn]] void RaiseError(std::string_view Problem) const;
  void PercDone(TObject* Sender, int Percent) {
    if (OnPercentDone) OnPercentDone(Sender, Percent);
  }

  // ---- shape -----------------------------------------------------------------------------------
  // Dense: as TMatrix::Resize, but an unchanged size returns false: true only when the size
  // changed (and then OnChange). Sparse: the dimensions are set and entries outside them
  // removed; false (no event).
  bool Resize(int Nc, int Nr);
  // Resize, then all cells 0 whether or not the size changed (sparse: all entries removed).
  // Returns what Resize returned.
  bool ResizeAndClear(int Nc, int Nr);
  // Only between matrices of the same storage mode (otherwise nothing). Dense as TMatrix::Clone
  // (OnChange from the resize, per cell and once at the end); sparse copies the entries,
  // capacity, growth step and dimensions, OnChange once.
  void Clone(const TIntMatrix* MatSource);
  bool RemoveColumn(int col);
  bool RemoveRow(int row);
  void ExchangeColumns(int c1, int c2);
  void ExchangeRows(int r1, int r2);
  void MirrorColumns();
  void MirrorRows();
  // Both modes; sparse exchanges the indices of every entry and re-sorts them.
  bool Transpose();
  void MakeValidColRange(int& Low, int& High) const;
  void MakeValidRowRange(int& Low, int& High) const;

  // ---- sparse storage --------------------------------------------------------------------------
  // Dense to sparse: every non-zero cell becomes an entry (columns outer); dimensions stay.
  void ArrayToSparse(int AllocBy);
  // Sparse to dense; the dimensions stay (grown, if needed, to hold every entry).
  void SparseToArray();
  int SparseNumElem() const { return static_cast<int>(FSpMat.size()); }
  int SparseCapacity() const { return FNumAllocated; }
  int SparseAllocBy() const { return FAllocBy; }
  // Entry i (1-based) in storage order; EZEBMatrixError when i is not an entry.
  TSpMatElemInt SparseEntry(int i) const;

  // ---- filling and element-wise arithmetic ----------------------------------------------------
  // Fill: dense sets every cell; sparse with 0 removes all entries, with another value
  // overwrites the values of the existing entries. The other routines need dense storage.
  void Fill(int value);
  void Fill(int LowCol, int HighCol, int LowRow, int HighRow, int value);
  void FillDiag(int value);
  void SMult(int Scalar);
  void SAdd(int Scalar);
  // Dense + dense of equal size, or dense + sparse whose entries all lie inside this matrix.
  // False, nothing changed, otherwise (also for a sparse left operand).
  bool Add(const TIntMatrix* MatB);
  bool Subtract(const TIntMatrix* MatB);
  bool EMult(const TIntMatrix* MatB, TIntMatrix* MatRes);

  // ---- products (dense) ---------------------------------------------------------------------
  // Integer products, summed exactly in 64 bits; a sum that leaves 64 bits or a cell that does not
  // fit 32 bits raises EZEBMatrixError with MatRes unchanged. Otherwise the events are those of
  // the TMatrix products: MatRes must be another object than the operands (EZEBMatrixError
  // otherwise); it is resized, made dense and fires OnChange for every cell it receives; this
  // matrix fires OnChange once at the end. False, nothing changed, for a nil argument or sizes
  // that do not fit.
  //   Multiply              MatRes := this · MatB   (NrOfColumns = MatB.NrOfRows)
  //   MultiplyTransposed    MatRes := this · MatBᵀ  (equal column counts)
  //   TransposeAndMultiply  MatRes := thisᵀ · MatB  (equal row counts)
  bool Multiply(const TIntMatrix* MatB, TIntMatrix* MatRes);
  bool MultiplyTransposed(const TIntMatrix* MatB, TIntMatrix* MatRes);
  bool TransposeAndMultiply(const TIntMatrix* MatB, TIntMatrix* MatRes);
  // VecRes := this · VecB (VecB.NrOfElem = NrOfColumns) and VecRes := thisᵀ · VecB
  // (VecB.NrOfElem = NrOfRows), exact as above; VecRes (which may be VecB) is resized to the
  // length of the result, and this matrix fires OnChange once. False, nothing changed, for a nil
  // vector, a length that does not fit or an empty result.
  bool Multiply(const TIntVector* VecB, TIntVector* VecRes);
  bool TransposeAndMultiply(const TIntVector* VecB, TIntVector* VecRes);

  // ---- copying ---------------------------------------------------------------------------------
  // As the TMatrix members of the same names, on integer cells; the copies into this matrix need
  // dense storage (the source of CopyFrom may be sparse).
  void CopyFrom(const TIntMatrix* MatSource, int SourceColLo, int SourceRowLo, int SourceColHi,
                int SourceRowHi, int DestCol, int DestRow);
  void CopyFromVec(TDims Dim, const TIntVector* VecSource, int Source1stElem, int SourceLastElem,
                   int DestCol, int DestRow);
  void CopyFromVec(const TIntVector* VecSource, int Source1stElem, int SourceLastElem, int DestCol,
                   int DestRow);
  void CopyRowToVec(TIntVector* DestVec, int Row, int FirstCol, int LastCol) const;
  void CopyColToVec(TIntVector* DestVec, int Col, int FirstRow, int LastRow) const;
  void CopyToArray(TInt2DArray& DestArray, int LowCol, int HighCol, int LowRow, int HighRow) const;
  void CopyFromArray(const TInt2DArray& SrcArray, int Col, int Row);

  // ---- statistics and search -------------------------------------------------------------------
  // Sum, Trace, MinMax, MeanVar and SkewKurt(Sample) work in both modes and count the cells
  // without an entry as the zeros they are. Trace of a non-square matrix is 0.
  int Sum(int LoC, int LoR, int HiC, int HiR) const;
  int Trace() const;
  void MinMax(int LowCol, int LowRow, int HighCol, int HighRow, int& Minimum, int& Maximum) const;
  void MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
               double& Variance) const;
  void SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                double& Kurtosis) const;
  void SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                      double& Kurtosis) const;
  double GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  double HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const;
  bool Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                 double& Q3) const;
  // Rank percentile and sampled percentile as TMatrix::Percentile.
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const;
  double Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                    int SampleSize) const;
  // Column means (dimX) or row means (dimY) into Means, resized to their number.
  void MeanVec(TDims Dim, TVector* Means) const;
  // Per column (orHoriz) or per row (orVert): min, max, sum or mean of its cells into DestVec,
  // resized to their number (sums in double, so they cannot overflow).
  void EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const;
  // Cells with RangeLow <= x <= RangeHigh.
  int CountValues(int LowCol, int HighCol, int LowRow, int HighRow, int RangeLow,
                  int RangeHigh) const;
  // Cells with (x and Bitmask) = 0.
  int CountMaskedZeros(int LowCol, int HighCol, int LowRow, int HighRow, uint32_t Bitmask) const;
  void Find(int LowCol, int HighCol, int LowRow, int HighRow, int Value, int& ColIx,
            int& RowIx) const;
  int FindInSortedColumn(int Col, bool ColIsAscending, int Value) const;
  int Dichotomize(int Threshold, TBool2DArray& ResultArray) const;
  // 32 hex digits: four CRC-32 registers over the bytes of the cells, columns outer.
  std::string CRCofData() const;

  // ---- sorting (as TMatrix::SortRows / SortCols) ----------------------------------------------
  void SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);

  // ---- persistence (intmatrix_io.cpp) ---------------------------------------------------------
  // Readers check every count against the bytes of their input before allocating and change the
  // matrix only once the input was read whole.
  //
  // The writers need dense storage. The readers make the matrix dense (except the block forms
  // LoadFromFile and LoadFromStream, which store into the dense cells).
  //
  // ASC text as TMatrix writes it, comment "Exported by ZEB TIntMatrix component: " + FName
  // when Comment is empty; each row line holds the row's values as decimal integers, separated
  // by tabs, then (CustData) its quoted texts. 0; -1 when the file cannot be written; -2
  // without cells.
  int ExportAsASC(const std::string& FName, const std::string& Comment) const;
  int ExportAsASC(const std::string& FName, const std::string& Comment,
                  const TStr2DArray& CustData) const;
  // Reads an ASC file as TMatrix::ImportASC does (texts of the nominal variables into
  // CustData); every value is rounded to the nearest integer (halves to even) and a value
  // outside the 32-bit range gives -6.
  int ImportASC(const std::string& FName, std::string& Comment);
  int ImportASC(const std::string& FName, std::string& Comment, TStr2DArray& CustData);
  // Binary file: the 4096-byte header (format 2), then the cells as little-endian int32, the
  // column index running fastest, padded to whole 4096-byte records.
  bool ReadBinaryHeader(const std::string& FName, int& NrColumns, int& NrRows, std::string& DataID,
                        int& Format) const;
  void SaveBinary(const std::string& FName) const;
  // 0, or -1 (cannot open), -2 (not a 2-D integer matrix header), -3 (file too short).
  int LoadBinary(const std::string& FName);
  // Sparse entries: "ZEBSPINT" and four little-endian int32 (columns, rows, growth step, entry
  // count), then column, row and value of every entry. Store needs a sparse matrix; Load makes
  // this matrix sparse and refuses (false, unchanged) entries out of order, outside the
  // dimensions or more than the file holds.
  bool StoreSparseMat(const std::string& FileName) const;
  bool LoadSparseMat(const std::string& FileName);
  // XML fragments as TMatrix has them (class name TIntMatrix in the envelope comment), the cells
  // as decimal integers; a cell's content is read with ScanDecimal (a value beyond the 32-bit
  // range saturates).
  void WriteToXMLStream(TStream& OutStream, bool CreateHeader, const std::string& DataID) const;
  void WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, const std::string& DataID,
                          int Indent = 0) const;
  void SaveAsXMLFile(const std::string& FName, const std::string& DataID) const;
  bool ReadFromXMLStream(TStream& InStream, const std::string& DataID);
  bool ReadFromOpenXMLFile(TTextFile& f, const std::string& DataID);
  bool LoadFromXMLFile(const std::string& FName, const std::string& DataID);
  void BeginXmlRead(int64_t InputBytes);
  int ProcessXmlTag(TMatXmlTag xmltag, std::string_view attribs, std::string_view content);
  // The plain text block file and the AutoDetect table as TMatrix has them, the values as
  // decimal integers (a value that is not a whole number in the 32-bit range is not read).
  bool StoreOnFile(int LoC, int LoR, int HiC, int HiR, const std::string& FileName) const;
  bool LoadFromFile(const std::string& FileName, bool AdjustMatrixSize);
  bool LoadFromFile(const std::string& FileName, bool AdjustMatrixSize, bool AutoDetect);
  // The binary block stream as TMatrix has it, with the indices and cells as little-endian int32
  // (as TIntVector stores its elements).
  void SaveToStream(TStream* OutStream, int LoC, int LoR, int HiC, int HiR) const;
  void SaveToStream(TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) const;
  bool LoadFromStream(TStream* InStream, bool AdjustMatrixSize);

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  template <class F>
  decltype(auto) OnHeap(F&& Allocate) const;
  void RequireDense(std::string_view Routine) const;
  std::vector<int32_t> AllocateCells(size_t Cells) const;
  size_t CellCount() const { return FCells.CellCount(); }
  TColumnBlock<int32_t> RangeBlock(int LowCol, int HighCol, int LowRow, int HighRow) const;
  // The cells of a range in either mode, columns outer (zeros included for a sparse matrix).
  std::vector<int32_t> RangeCells(int LowCol, int HighCol, int LowRow, int HighRow) const;
  // Replaces the cells by f(cell, other) computed in 64 bits; raises before changing anything
  // when a result leaves the 32-bit range.
  template <class F>
  void ApplyChecked(const int32_t* Other, F&& f, std::string_view Routine);
  // The cells f(cell, other) would give, raising when one leaves the 32-bit range.
  template <class F>
  std::vector<int32_t> CheckedCells(const int32_t* Other, F&& f, std::string_view Routine) const;
  // MatB (not nil) has the size of this matrix.
  bool HasSizeOf(const TIntMatrix* MatB) const;
  // The matrix becomes dense with these cells; any sparse entries are dropped (no event).
  void TakeCells(TColumnMajorStore<int32_t>&& Cells);
  void TakeCells(int Nc, int Nr, std::vector<int32_t>&& Cells);
  // The products: op(this) · op(B) with op the transpose where the flag says so.
  bool StoreProduct(bool TransSelf, const TIntMatrix* MatB, bool TransB, TIntMatrix* MatRes);
  bool StoreVectorProduct(bool TransSelf, const TIntVector* VecB, TIntVector* VecRes);

  int SparseGetVal(int Nc, int Nr) const;
  void SparseSetVal(int Nc, int Nr, int Value);
  // The first entry not before (Nc, Nr).
  size_t SparseLowerBound(int Nc, int Nr) const;
  void ClearSparse();
  void GrowSparseCapacity();
  void WidenBox(int Nc, int Nr);
  void RecomputeBox();

  std::string FDataID;
  bool FIsSparse = false;
  int FNumAllocated = 0;
  int FAllocBy = 1;
  // Bounding box of the entries; empty: low = INT_MAX, high = 1.
  int FSparseLowCol = std::numeric_limits<int>::max();
  int FSparseHighCol = 1;
  int FSparseLowRow = std::numeric_limits<int>::max();
  int FSparseHighRow = 1;
  // The dimensions of a sparse matrix; a dense one has those of its cells.
  int FSparseNCol = 0;
  int FSparseNRow = 0;
  std::vector<TSpMatElemInt> FSpMat;  // sorted by (colidx, rowidx)
  TColumnMajorStore<int32_t> FCells;  // dense storage; 1 x 1 while sparse
  TMatXmlReadState FXmlRead;          // reading an XML fragment
};

}  // namespace zeb
