// Byte and text I/O: checksums and digests of the sample files, Base64 and ASCII85 of a sample
// text, and an ASC table read through its header and body readers.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/dstruct.h"
#include "core/filesys.h"
#include "core/stringl.h"
#include "platform/stream.h"
#include "platform/textfile.h"
#include "sections.h"

namespace zebdemo {

namespace {

std::string Hex(uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<size_t>(digits), '0');
  // The value is written at a fixed width with only its low nibbles kept, so Hex(0x12345, 4) gives
  // "2345".
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[static_cast<size_t>(i)] = kDigits[value & 15];
  return text;
}

std::vector<std::filesystem::path> SampleFiles(const std::filesystem::path& dataDir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // directory_iterator yields entries in no fixed order, so sorting keeps the table stable from
  // run to run.
  std::sort(files.begin(), files.end());
  return files;
}

void ShowChecksums(Report& report) {
  std::vector<std::vector<std::string>> rows{
      {"file", "bytes", "CRC-32", "CRC-16/XMODEM", "CRC-16/CCITT-FALSE", "SHA-1"}};
  for (const auto& path : SampleFiles(report.DataDir())) {
    zeb::TMemoryStream contents;
    contents.LoadFromFile(path.string());
    // The span views the stream's own memory and is valid only while contents lives in this
    // iteration.
    const std::span<const uint8_t> bytes(contents.Memory(), static_cast<size_t>(contents.Size()));
    // The file CRC-32 and SHA-1 are computed again from the path. Only the CRC-32 can be missing
    // and is then shown as "unreadable".
    const std::optional<uint32_t> crc32 = zeb::CalcCRC32ofFile(path.string());
    rows.push_back({path.filename().string(), std::to_string(bytes.size()),
                    crc32 ? Hex(*crc32, 8) : "unreadable",
                    Hex(zeb::CRC16ofBuffer(bytes, zeb::crcZModem), 4),
                    Hex(zeb::CRC16ofBuffer(bytes, zeb::crcCCITT), 4),
                    zeb::SHA1DigestToHex(zeb::SHA1FromFile(path.string()))});
  }
  report.Paragraph("Checksums and SHA-1 digests of the sample files.");
  report.Table(rows);
}

std::string Contents(zeb::TMemoryStream& stream) {
  const uint8_t* bytes = stream.Memory();
  return std::string(bytes, bytes + stream.Size());
}

// Encodes text with one of the stream encoders and decodes it again.
template <class Encode, class Decode>
std::vector<std::string> EncodingRow(const std::string& name, const std::string& text,
                                     Encode encode, Decode decode) {
  zeb::TMemoryStream plain, encoded, decoded;
  plain.Write(text.data(), static_cast<int64_t>(text.size()));
  // Rewinding is required so that encode reads from the first byte. The encoded stream is rewound
  // the same way before decode.
  plain.SetPosition(0);
  encode(plain, encoded);
  encoded.SetPosition(0);
  const int result = decode(encoded, decoded);
  const std::string encodedText = Contents(encoded);
  const std::string decodedText = Contents(decoded);
  // The encoded form goes in the "text" column. The row reports a match only if decode returns 0
  // and the decoded bytes equal the text.
  return {name, encodedText,
          result == 0 && decodedText == text ? "decodes to the original" : "MISMATCH"};
}

void ShowEncodings(Report& report) {
  zeb::TTextFile file((report.DataDir() / "sample_text.txt").string());
  file.Reset();
  // Only the first line is encoded. An empty file gives an empty text.
  const std::string text = file.Eof() ? std::string() : file.ReadLn();
  file.Close();
  report.Paragraph("The sample text in the two binary-to-text encodings.");
  report.Table(
      {{"encoding", "text", "round trip"},
       EncodingRow(
           "Base64", text, [](auto& in, auto& out) { zeb::EncodeBase64(in, out, false); },
           [](auto& in, auto& out) { return zeb::DecodeBase64(in, out); }),
       EncodingRow(
           "ASCII85", text, [](auto& in, auto& out) { zeb::EncodeASCII85(in, out, false); },
           [](auto& in, auto& out) { return zeb::DecodeASCII85(in, out); })});
}

// Reads data/calibration.asc: the header, then names and values with the body reader.
int ShowASCTable(Report& report) {
  const std::string name = (report.DataDir() / "calibration.asc").string();
  std::string comment;
  int columns = 0, rows = 0;
  bool rowAttributes = false, columnNames = false, rowNames = false, nominal = false;
  const int result = zeb::ReadHeaderOfASC(name, comment, columns, rows, rowAttributes, columnNames,
                                          rowNames, nominal);
  report.Paragraph("ASC header of calibration.asc: result " + std::to_string(result) + ", \"" +
                   comment + "\", " + std::to_string(columns) + " columns, " +
                   std::to_string(rows) + " rows, column names " + zeb::BoolToStr(columnNames, 0) +
                   ", row names " + zeb::BoolToStr(rowNames, 0) + ". NAN and ### cells read as 0.");
  // The body is read only after a good header that has no row attributes. Otherwise the header's
  // result is returned as it is.
  if (result != zeb::ascOK || rowAttributes) return result;

  zeb::TTextFile file(name);
  file.Reset();
  // The body reader has to start past the header, so the file is reset and the header skipped
  // first.
  zeb::SkipASCHeader(file);
  zeb::TASCBodyReader body(file);
  // The top-left cell is empty, and the column headings follow it.
  std::vector<std::vector<std::string>> table(1, std::vector<std::string>{""});
  for (int c = 0; c < columns; ++c) {
    std::string column = "column " + std::to_string(c + 1);
    // Names are read in the order the loops visit them: all column names first, then each row's
    // name before its values. A column without a read name keeps its "column n" label.
    if (columnNames) body.ReadName(column);
    table[0].push_back(column);
  }
  int status = zeb::ascOK;
  // A non-OK status ends both loops. The row in progress is still added with the cells read so
  // far, and that status is returned.
  for (int r = 0; r < rows && status == zeb::ascOK; ++r) {
    std::vector<std::string> row{"row " + std::to_string(r + 1)};
    if (rowNames) body.ReadName(row[0]);
    for (int c = 0; c < columns && status == zeb::ascOK; ++c) {
      double value = 0;
      status = body.ReadValue(value);
      row.push_back(zeb::strff(value, 8, 3));
    }
    table.push_back(row);
  }
  file.Close();
  report.Table(table);
  return status;
}

}  // namespace

void DemoByteAndTextIO(Report& report) {
  report.BeginSection("Byte and text I/O");
  ShowChecksums(report);
  ShowEncodings(report);
  const int ascResult = ShowASCTable(report);
  // SampleFiles scans the folder again here for the count shown in the summary.
  report.Summary("byte and text I/O: " + std::to_string(SampleFiles(report.DataDir()).size()) +
                 " sample files checksummed, Base64/ASCII85 round trips, ASC table read (result " +
                 std::to_string(ascResult) + ")");
}

}  // namespace zebdemo
