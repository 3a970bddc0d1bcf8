// The file and stream forms shared by the matrix classes that keep their cells in one
// TColumnMajorStore (TMatrix, TIntMatrix): the cell records of the binary files, and the ASC,
// XML, plain text and stream forms. Each form is written once over the cell type (double or
// int32_t); TCellForm<T> holds what differs between the types in the text forms,
// TStreamImage<T> (core/streams.h) in the stream form.
//
// Every reader treats its input as untrusted: counts and indices are checked against the bytes
// the input has before anything is allocated.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/byteorder.h"
#include "core/streams.h"
#include "core/stringl.h"
#include "numerics/detail/column_major.h"
#include "platform/stream.h"
#include "platform/textfile.h"

namespace zeb::column_major {

// Keeps the first KeptRows rows of a buffer of NrCols x NrRows cells (a table that ended early),
// moving the columns together; at least one cell stays allocated.
template <class T>
void KeepFirstRows(std::vector<T>& Cells, int NrCols, int NrRows, int KeptRows) {
  for (int c = 1; c < NrCols; ++c)
    std::copy_n(Cells.begin() + static_cast<ptrdiff_t>(c) * NrRows, KeptRows,
                Cells.begin() + static_cast<ptrdiff_t>(c) * KeptRows);
  Cells.resize(std::max<size_t>(static_cast<size_t>(std::max(NrCols, 0)) * KeptRows, 1));
}
// ---- binary matrix files ------------------------------------------------------------------------

// The header of a binary matrix file of a 2-D matrix with cells of the given format code: no
// layers, no time slots, no negative count.
inline bool Is2DMatrixHeader(const TMatrixFileHeader& h, int Format) {
  return h.NrLayers == 0 && h.NrTimeSlots == 0 && h.Format == Format && h.NrColumns >= 0 &&
         h.NrRows >= 0;
}

// The header of the named file; false when the file cannot be opened or is shorter.
inline bool ReadMatrixFileHeader(const std::string& FName, TMatrixFileHeader& Header) {
  try {
    TFileStream file(FName, fmOpenRead);
    return ReadMatrixFileHeader(file, Header);
  } catch (const EStreamError&) {
    return false;
  }
}

// ReadBinaryHeader of the 2-D matrix classes: the counts, DataID and format code of the named
// file's header (outputs unchanged when it cannot be read); true for a 2-D file of the given
// cell format.
inline bool ReadBinaryHeaderOf(const std::string& FName, int CellFormat, int& NrColumns,
                               int& NrRows, std::string& DataID, int& Format) {
  TMatrixFileHeader header;
  if (!ReadMatrixFileHeader(FName, header)) return false;
  NrColumns = header.NrColumns;
  NrRows = header.NrRows;
  DataID = header.DataID;
  Format = header.Format;
  return Is2DMatrixHeader(header, CellFormat);
}

// ---- cell records of the binary matrix files ----------------------------------------------------
// The cells follow the header as little-endian values, the column index running fastest, in
// records of MatrixFileHeaderSize bytes; the last record is padded with zero bytes.

template <class T>
void WriteCellRecords(TStream& Stream, const T* Cells, int NrCols, int NrRows) {
  constexpr int perRecord = MatrixFileHeaderSize / sizeof(T);
  std::array<uint8_t, MatrixFileHeaderSize> record{};
  int used = 0;
  for (int r = 0; r < NrRows; ++r) {
    for (int c = 0; c < NrCols; ++c) {
      StoreLittleEndian(&record[sizeof(T) * used], Cells[static_cast<size_t>(c) * NrRows + r]);
      if (++used == perRecord) {
        Stream.WriteBuffer(record.data(), MatrixFileHeaderSize);
        used = 0;
      }
    }
  }
  if (used > 0) {
    std::fill(record.begin() + sizeof(T) * used, record.end(), uint8_t{0});
    Stream.WriteBuffer(record.data(), MatrixFileHeaderSize);
  }
}

// Reads NrCols x NrRows cells into the column-major buffer Cells (the caller has checked that the
// stream holds them); EStreamError when it ends early.
template <class T>
void ReadCellRecords(TStream& Stream, T* Cells, int NrCols, int NrRows) {
  constexpr int perRecord = MatrixFileHeaderSize / sizeof(T);
  const int64_t cells = int64_t{NrCols} * NrRows;
  std::array<uint8_t, MatrixFileHeaderSize> record;
  int64_t k = 0;  // value number in file order: row-major
  while (k < cells) {
    const int n = static_cast<int>(std::min<int64_t>(perRecord, cells - k));
    Stream.ReadBuffer(record.data(), static_cast<int64_t>(sizeof(T)) * n);
    for (int i = 0; i < n; ++i, ++k)
      Cells[static_cast<size_t>(k % NrCols) * NrRows + static_cast<size_t>(k / NrCols)] =
          LoadLittleEndian<T>(&record[sizeof(T) * i]);
  }
}

// LoadBinary of the 2-D matrix classes up to taking the cells: opens the file, checks that its
// header describes a 2-D matrix of the cell format and that the file holds the cells it announces,
// and reads them into a buffer from Allocate(count). 0; -1 the file cannot be opened; -2 another
// format; -3 the file is shorter than its header says. Cells is set only on success.
template <class T, class AllocateFn>
int ReadBinaryMatrixFile(const std::string& FName, int CellFormat, TMatrixFileHeader& Header,
                         std::vector<T>& Cells, AllocateFn&& Allocate) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(FName, fmOpenRead);
  } catch (const EStreamError&) {
    return -1;
  }
  if (!ReadMatrixFileHeader(*file, Header) || !Is2DMatrixHeader(Header, CellFormat)) return -2;
  const int64_t cells = int64_t{Header.NrColumns} * Header.NrRows;
  if (cells > (file->Size() - MatrixFileHeaderSize) / static_cast<int64_t>(sizeof(T))) return -3;
  std::vector<T> data = Allocate(static_cast<size_t>(cells));
  try {
    ReadCellRecords(*file, data.data(), Header.NrColumns, Header.NrRows);
  } catch (const EStreamError&) {
    return -3;
  }
  Cells = std::move(data);
  return 0;
}

// ---- numbers as text ----------------------------------------------------------------------------

// The shortest decimal text that reads back to the same double; NAN, INF and -INF for the values
// no decimal text stands for.
std::string ExactNumberText(double x);
// A whole token as a number: NAN or INF (any case, optional sign) or a decimal number within
// the double range.
std::optional<double> ParseNumberToken(std::string_view Token);
// The items of a line separated by white space (bytes up to 32).
std::vector<std::string_view> SplitAtWhiteSpace(std::string_view Line);

// What differs between the cell types in the text forms.
template <class T>
struct TCellForm;

template <>
struct TCellForm<double> {
  static constexpr std::string_view ClassName = "TMatrix";
  static std::string Text(double x) { return ExactNumberText(x); }
  static std::optional<double> FromToken(std::string_view Token) { return ParseNumberToken(Token); }
  // The content of an XML cell: ScanFPNum (exponent allowed, '.'), NAN, INF and -INF.
  static double FromXml(std::string_view Content);
};

template <>
struct TCellForm<int32_t> {
  static constexpr std::string_view ClassName = "TIntMatrix";
  static std::string Text(int32_t x) { return std::to_string(x); }
  static std::optional<int32_t> FromToken(std::string_view Token) {
    return ParseIntegerToken<int32_t>(Token);
  }
  // The content of an XML cell: ScanDecimal (saturating beyond the 32-bit range).
  static int32_t FromXml(std::string_view Content);
};

// ---- ASC text -----------------------------------------------------------------------------------

// Writes an ASC file of NrCols x NrRows values: the header (flags FALSE but the nominal-variables
// flag, which is TRUE when CustData has columns), the count of text columns (with CustData), and
// one line per row: RowValues(r) (r 1-based, the values separated by tabs), then the row's texts
// of CustData, quoted (rows missing in a text column are written as ""). 0, -1 when the file
// cannot be written, -2 without cells.
int WriteASCTable(const std::string& FName, const std::string& Comment,
                  const std::string& DefaultComment, int NrCols, int NrRows,
                  const TStr2DArray& CustData, const std::function<std::string(int)>& RowValues);

// The values and texts of an ASC file (see TMatrix::ImportASC); Cells column-major.
struct TASCTable {
  int NrCols = 0;
  int NrRows = 0;
  std::vector<double> Cells;
  TStr2DArray Texts;
};
// Reads an ASC file into Table (the codes of TMatrix::ImportASC; Table is complete only on 0).
// Allocate gives a zero-filled buffer of at least the given number of cells.
int ReadASCTable(const std::string& FName, std::string& Comment, TASCTable& Table,
                 const std::function<std::vector<double>(size_t)>& Allocate);

// ---- XML fragments ------------------------------------------------------------------------------

// Writes the envelope and body of a matrix (see TMatrix::WriteToOpenXMLFile) line by line
// through WriteLine.
void WriteXmlEnvelopeLines(std::string_view ClassName, bool CreateHeader, std::string_view DataID,
                           int Indent, const std::function<void(std::string_view)>& WriteLine);
template <class M>
void WriteXmlFragment(const M& m, bool CreateHeader, std::string_view DataID, int Indent,
                      const std::function<void(std::string_view)>& WriteLine) {
  using T = TCellOf<const M>;
  WriteXmlEnvelopeLines(TCellForm<std::remove_const_t<T>>::ClassName, CreateHeader, DataID, Indent,
                        WriteLine);
  const std::string outer(static_cast<size_t>(std::max(Indent, 0)), ' ');
  const std::string inner = outer + "  ";
  WriteLine(inner + "<numcols>" + std::to_string(m.NrOfColumns()) + "</numcols>");
  WriteLine(inner + "<numrows>" + std::to_string(m.NrOfRows()) + "</numrows>");
  std::string line;
  for (int c = 1; c <= m.NrOfColumns(); ++c) {
    const std::string ix = inner + "<cell ix=\"" + std::to_string(c) + "\" iy=\"";
    for (int r = 1; r <= m.NrOfRows(); ++r) {
      line = ix;
      line += std::to_string(r);
      line += "\">";
      line += TCellForm<std::remove_const_t<T>>::Text(m.GetVal(c, r));
      line += "</cell>";
      WriteLine(line);
    }
  }
  WriteLine(outer + "</matrix>");
}

template <class M>
void WriteXmlToStream(const M& m, TStream& OutStream, bool CreateHeader,
                      const std::string& DataID) {
  WriteXmlFragment(m, CreateHeader, DataID, 0,
                   [&](std::string_view line) { WriteLnStream(OutStream, line); });
}

template <class M>
void WriteXmlToFile(const M& m, TTextFile& f, bool CreateHeader, const std::string& DataID,
                    int Indent) {
  WriteXmlFragment(m, CreateHeader, DataID, Indent,
                   [&](std::string_view line) { f.WriteLn(line); });
}

template <class M>
void SaveXmlFile(const M& m, const std::string& FName, const std::string& DataID) {
  TTextFile f(FName);
  f.Rewrite();
  WriteXmlToFile(m, f, true, DataID, 0);
  f.Close();
}

// The reader side: the readers find the envelope and hand its tags to a matrix through its
// BeginXmlRead and ProcessXmlTag (see TMatrix::ReadFromXMLStream).
struct TXmlFragmentTarget {
  std::function<void(int64_t InputBytes)> Begin;
  std::function<int(TMatXmlTag, std::string_view Attributes, std::string_view Content)> Process;
};
template <class M>
TXmlFragmentTarget XmlTargetOf(M& m) {
  return {[&m](int64_t InputBytes) { m.BeginXmlRead(InputBytes); },
          [&m](TMatXmlTag Tag, std::string_view Attributes, std::string_view Content) {
            return m.ProcessXmlTag(Tag, Attributes, Content);
          }};
}
bool ReadXmlFragment(TStream& InStream, std::string_view DataID, const TXmlFragmentTarget& Target);
bool ReadXmlFragment(TTextFile& f, std::string_view DataID, const TXmlFragmentTarget& Target);
bool LoadXmlFile(const std::string& FName, std::string_view DataID,
                 const TXmlFragmentTarget& Target);

// The reading state at the start of a fragment for a matrix of Nc x Nr cells, from an input of
// InputBytes bytes (negative: no limit besides memory).
inline TMatXmlReadState StartXmlRead(int Nc, int Nr, int64_t InputBytes) {
  return {Nc, Nr, true, InputBytes < 0 ? -1 : InputBytes / TMatrix::XmlMinCellBytes};
}

// The column (ix) or row (iy) attribute of a cell tag, read with ScanDecimal.
int XmlAttributeInt(std::string_view Attributes, std::string_view Name);

// ProcessXmlTag of the matrix classes (see TMatrix::ProcessXmlTag): Take makes the matrix take
// over a store as its content.
template <class M>
int ProcessXmlTag(M& m, TMatXmlReadState& state,
                  const std::function<void(TColumnMajorStore<TCellOf<M>>&&)>& Take, TMatXmlTag Tag,
                  std::string_view Attributes, std::string_view Content) {
  using T = TCellOf<M>;
  // At the first cell (or at the end of a fragment without cells) the storage takes the counts.
  const auto applyCounts = [&] {
    const int64_t cells = int64_t{state.NumCols} * state.NumRows;
    if (state.CellLimit >= 0 && cells > state.CellLimit) return false;
    Take(TColumnMajorStore<T>(state.NumCols, state.NumRows));
    state.FirstCell = false;
    m.Changed();
    return true;
  };
  const auto count = [&] {
    int pos = 1;
    return std::max(ScanDecimal(Content, pos), 0);
  };
  switch (Tag) {
    case xmlMatNumCols:
      state.NumCols = count();
      return 0;
    case xmlMatNumRows:
      state.NumRows = count();
      return 0;
    case xmlMatNumLayers:
    case xmlMatNumTimeSlots:
    case xmlMatBegin:
      return 0;
    case xmlMatCell:
      if (state.FirstCell && !applyCounts()) return -1;
      m.SetVal(XmlAttributeInt(Attributes, "ix"), XmlAttributeInt(Attributes, "iy"),
               TCellForm<T>::FromXml(Content));
      return 0;
    case xmlMatEnd:
      if (state.FirstCell && !applyCounts()) return -1;
      state.FirstCell = true;  // ready for the next fragment
      return 1;
    default:
      return -1;
  }
}

// ---- plain text block file and binary block stream ----------------------------------------------

// A block of cells as the block file and stream store it: low bounds from 1, an empty dimension
// written as High = Low - 1.
struct TCellBlock {
  int LoC = 1, LoR = 1, HiC = 0, HiR = 0;

  int Cols() const { return HiC - LoC + 1; }
  int Rows() const { return HiR - LoR + 1; }
  int64_t Cells() const { return int64_t{std::max(Cols(), 0)} * std::max(Rows(), 0); }
  bool IsValid() const { return LoC >= 1 && LoR >= 1 && HiC >= LoC - 1 && HiR >= LoR - 1; }
};

template <class M>
TCellBlock NormalizedBlock(const M& m, int LoC, int LoR, int HiC, int HiR) {
  m.MakeValidColRange(LoC, HiC);
  m.MakeValidRowRange(LoR, HiR);
  return {LoC, LoR, HiC, HiR};
}

// The size a block loader ends with: the block's far corner when adjusting (within the budget
// of TMatrix::MaxAdjustCells for an input of InputBytes), the current size otherwise; nothing
// when the block does not fit it.
struct TSize {
  int Cols, Rows;
};
std::optional<TSize> BlockTarget(TSize Current, const TCellBlock& Block, bool Adjust,
                                 int64_t InputBytes);
// Whether a loader may make a matrix of Cells cells from an input of InputBytes bytes.
bool WithinAdjustBudget(int64_t Cells, int64_t InputBytes);

// The block file: its block line read and checked (against the bytes of the file too), and
// the target size; nothing when the file cannot be opened or does not hold a valid block.
struct TBlockFileStart {
  TCellBlock Block;
  TSize Target;
};
std::optional<TBlockFileStart> StartBlockFile(TTextFile& f, int64_t FileBytes, TSize Current,
                                              bool Adjust);
int64_t FileSizeOf(const std::string& FileName);
bool IsExistingFile(const std::string& FileName);

// Stores the cells of a loaded block into Cells, the dense storage of m (resized first when
// adjusting); a missing value leaves its cell unchanged. OnChange once (and from Resize).
template <class M, class Value>
void StoreBlock(M& m, TColumnMajorStore<TCellOf<M>>& Cells, const TCellBlock& Block, bool Adjust,
                TSize Target, const std::vector<Value>& Values) {
  if (Adjust) m.Resize(Target.Cols, Target.Rows);
  auto value = Values.begin();
  for (int c = Block.LoC; c <= Block.HiC; ++c) {
    for (int r = Block.LoR; r <= Block.HiR; ++r, ++value) {
      auto& cell = Cells.At(c, r);
      if constexpr (std::is_same_v<Value, TCellOf<M>>) {
        cell = *value;
      } else if (*value) {
        cell = **value;
      }
    }
  }
  m.Changed();
}

// StoreOnFile: line 1 the block, then one value per line, columns outer, rows inner.
template <class M>
bool StoreBlockFile(const M& m, int LoC, int LoR, int HiC, int HiR, const std::string& FileName) {
  using T = std::remove_const_t<TCellOf<const M>>;
  const TCellBlock b = NormalizedBlock(m, LoC, LoR, HiC, HiR);
  try {
    TTextFile f(FileName);
    f.Rewrite();
    f.WriteLn(std::to_string(b.LoC) + ' ' + std::to_string(b.LoR) + ' ' + std::to_string(b.HiC) +
              ' ' + std::to_string(b.HiR));
    for (int c = b.LoC; c <= b.HiC; ++c)
      for (int r = b.LoR; r <= b.HiR; ++r) f.WriteLn(TCellForm<T>::Text(m.GetVal(c, r)));
    f.Close();
  } catch (const EInOutError&) {
    return false;
  }
  return true;
}

// LoadFromFile (see TMatrix::LoadFromFile).
template <class M>
bool LoadBlockFile(M& m, TColumnMajorStore<TCellOf<M>>& Cells, const std::string& FileName,
                   bool Adjust) {
  using T = TCellOf<M>;
  if (!IsExistingFile(FileName)) return false;
  std::optional<TBlockFileStart> start;
  std::vector<std::optional<T>> values;
  try {
    TTextFile f(FileName);
    f.Reset();
    start = StartBlockFile(f, FileSizeOf(FileName), {m.NrOfColumns(), m.NrOfRows()}, Adjust);
    if (!start) return false;
    values.resize(static_cast<size_t>(start->Block.Cells()));
    for (auto& value : values) {
      if (f.Eof()) return false;
      const std::string line = f.ReadLn();
      value = TCellForm<T>::FromToken(StripLTBlanks(line));
    }
  } catch (const EInOutError&) {
    return false;
  }
  StoreBlock(m, Cells, start->Block, Adjust, start->Target, values);
  return true;
}

// LoadFromFile with AutoDetect: the lines holding a digit as rows, their items (separated by
// white space) as columns (see TMatrix::LoadFromFile). The cells read land in a copy of Current,
// or with Adjust in a cleared store of the table's size; nothing when the file cannot be read or
// the table exceeds the budget of the loaders that resize.
template <class T>
std::optional<TColumnMajorStore<T>> LoadTableFile(const TColumnMajorStore<T>& Current,
                                                  const std::string& FileName, bool Adjust) {
  if (!IsExistingFile(FileName)) return std::nullopt;
  try {
    TTextFile f(FileName);
    f.Reset();
    const auto isRow = [](const std::string& line) { return StringContains(line, "//dig"); };
    int rows = 0;
    size_t cols = 0;
    while (!f.Eof()) {
      const std::string line = f.ReadLn();
      if (!isRow(line)) continue;
      ++rows;
      cols = std::max(cols, SplitAtWhiteSpace(line).size());
    }
    // Items are separated, so a line cannot hold more than INT_MAX of them in any real file.
    const int nc = static_cast<int>(std::min<size_t>(cols, INT32_MAX));
    if (Adjust && !WithinAdjustBudget(int64_t{nc} * rows, FileSizeOf(FileName)))
      return std::nullopt;
    TColumnMajorStore<T> table = Adjust ? TColumnMajorStore<T>(nc, rows) : Current;
    f.Reset();
    for (int r = 1; r <= table.NrRows() && !f.Eof();) {
      const std::string line = f.ReadLn();
      if (!isRow(line)) continue;
      const std::vector<std::string_view> items = SplitAtWhiteSpace(line);
      const int n = static_cast<int>(std::min<size_t>(items.size(), table.NrCols()));
      for (int c = 1; c <= n; ++c)
        if (const auto value = TCellForm<T>::FromToken(items[c - 1])) table.At(c, r) = *value;
      ++r;
    }
    return table;
  } catch (const EInOutError&) {
    return std::nullopt;
  }
}

// SaveToStream: the four block indices, then the cells of the block (columns outer, rows inner),
// each as its TStreamImage. A nil stream writes nothing.
template <class M>
void SaveBlockStream(const M& m, TStream* OutStream, int LoC, int LoR, int HiC, int HiR) {
  using T = std::remove_const_t<TCellOf<const M>>;
  using Image = TStreamImage<T>;
  if (OutStream == nullptr) return;
  const TCellBlock b = NormalizedBlock(m, LoC, LoR, HiC, HiR);
  std::array<uint8_t, 4 * Image::Size> indices;
  int k = 0;
  for (const int index : {b.LoC, b.LoR, b.HiC, b.HiR})
    Image::Put(T(index), &indices[Image::Size * k++]);
  OutStream->WriteBuffer(indices.data(), static_cast<int64_t>(indices.size()));
  std::vector<uint8_t> column(static_cast<size_t>(std::max(b.Rows(), 0)) * Image::Size);
  for (int c = b.LoC; c <= b.HiC; ++c) {
    for (int r = b.LoR; r <= b.HiR; ++r)
      Image::Put(m.GetVal(c, r), &column[static_cast<size_t>(r - b.LoR) * Image::Size]);
    OutStream->WriteBuffer(column.data(), static_cast<int64_t>(column.size()));
  }
}

template <class M>
void SaveBlockStream(const M& m, TMemoryStream*& OutStream, int LoC, int LoR, int HiC, int HiR) {
  if (OutStream == nullptr) OutStream = new TMemoryStream();
  SaveBlockStream(m, static_cast<TStream*>(OutStream), LoC, LoR, HiC, HiR);
}

// LoadFromStream (see TMatrix::LoadFromStream).
template <class M>
bool LoadBlockStream(M& m, TColumnMajorStore<TCellOf<M>>& Cells, TStream* InStream, bool Adjust) {
  using T = TCellOf<M>;
  using Image = TStreamImage<T>;
  if (InStream == nullptr) return false;
  const int64_t start = InStream->Position();
  const auto fail = [&] {
    InStream->SetPosition(start);
    return false;
  };
  std::array<uint8_t, 4 * Image::Size> image;
  if (InStream->Read(image.data(), static_cast<int64_t>(image.size())) !=
      static_cast<int64_t>(image.size()))
    return fail();
  std::array<int, 4> bounds{};
  for (int k = 0; k < 4; ++k) {
    const std::optional<int> index = Image::Index(&image[Image::Size * k]);
    if (!index) return fail();
    bounds[k] = *index;
  }
  const TCellBlock block{bounds[0], bounds[1], bounds[2], bounds[3]};
  const int64_t bytesLeft = InStream->Size() - InStream->Position();
  if (!block.IsValid() || block.Cells() > bytesLeft / Image::Size) return fail();
  const std::optional<TSize> target =
      BlockTarget({m.NrOfColumns(), m.NrOfRows()}, block, Adjust, bytesLeft);
  if (!target) return fail();
  std::vector<uint8_t> bytes(static_cast<size_t>(block.Cells() * Image::Size));
  if (InStream->Read(bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    return fail();
  std::vector<T> values(static_cast<size_t>(block.Cells()));
  for (size_t k = 0; k < values.size(); ++k) values[k] = Image::Get(&bytes[k * Image::Size]);
  StoreBlock(m, Cells, block, Adjust, *target, values);
  return true;
}

}  // namespace zeb::column_major
