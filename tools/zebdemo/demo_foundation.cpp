/*
 * Shows the foundation layer's number formatting, language tables and scrambler as report tables.
 * DemoFoundation calls the three parts in order. DemoNumberFormatting formats every line of
 * numbers.txt that starts with a number in eight layouts and returns how many values it formatted,
 * which goes into the summary. DemoScrambler scrambles the first line of sample_text.txt, shows
 * the result in hex and checks that DeScramble restores the original.
 */
#include <charconv>
#include <string>
#include <vector>

#include "core/stringl.h"
#include "core/zebbase.h"
#include "platform/textfile.h"
#include "sections.h"

namespace zebdemo {

void DemoFoundation(Report& report) {
  report.BeginSection("Foundation");
  report.Paragraph("Number formatting, language tables and the text scrambler.");
  const int formatted = DemoNumberFormatting(report);
  DemoLanguageTables(report);
  DemoScrambler(report);
  report.Summary("foundation: " + std::to_string(formatted) + " sample values formatted in " +
                 "8 layouts, language tables, scrambler round trip");
}

// ---------------------------------------------------------------------------------------------
// Number formatting

namespace {

// The lines of a sample file, read through the platform's text file.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  zeb::TTextFile file(path.string());
  file.Reset();
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLn());
  file.Close();
  return lines;
}

// Shows blanks as the centred dot so that fixed widths are visible in the table.
std::string ShowBlanks(const std::string& text) {
  std::string shown;
  // Every other character is copied as it is, so only blanks change in the table.
  for (char c : text) shown += c == ' ' ? "\u00b7" : std::string(1, c);
  return shown;
}

}  // namespace

int DemoNumberFormatting(Report& report) {
  report.Paragraph(
      "Every file the suite writes formats its numbers with these routines; their layouts are "
      "part of the file formats. Blanks are shown as \u00b7.");
  std::vector<std::vector<std::string>> rows{
      {"value", "strff(x,12,3)", "strff(x,-12,3)", "strffForcePlus(x,8,2)", "strff(x,12,-2)",
       "FormatData(x,10,2)", "SigDigStr(x,10,4)", "AutoFormatData(x,4)"}};
  for (const std::string& line : ReadLines(report.DataDir() / "numbers.txt")) {
    double x = 0;
    // Only the start of the line has to parse, so headers and blank lines are skipped. The first
    // cell shows the line exactly as written.
    if (std::from_chars(line.data(), line.data() + line.size(), x).ec != std::errc()) continue;
    rows.push_back({line, ShowBlanks(zeb::strff(x, 12, 3)), ShowBlanks(zeb::strff(x, -12, 3)),
                    ShowBlanks(zeb::strffForcePlus(x, 8, 2)), ShowBlanks(zeb::strff(x, 12, -2)),
                    ShowBlanks(zeb::FormatData(x, 10, 2)), ShowBlanks(zeb::SigDigStr(x, 10, 4)),
                    zeb::AutoFormatData(x, 4)});
  }
  report.Table(rows);
  report.Pre("TimeString(3723.25 s): format 0 '" + zeb::TimeString(3723.25, 0) + "', format 2 '" +
             zeb::TimeString(3723.25, 2) + "', format 5 '" + zeb::TimeString(3723.25, 5) +
             "'\nCreateParList: " +
             zeb::CreateParList(zeb::TDoubleArray{1.5, 2.25, 1e-7, 4}, false, 3, 3, true));
  // The header row is excluded, so this is the number of formatted values.
  return static_cast<int>(rows.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Scrambler

void DemoScrambler(Report& report) {
  const std::vector<std::string> lines = ReadLines(report.DataDir() / "sample_text.txt");
  // A missing or empty file scrambles an empty string, and the round trip still compares equal.
  const std::string text = lines.empty() ? std::string() : lines.front();
  const std::string scrambled = zeb::Scramble(text);
  std::string hex;
  for (unsigned char c : scrambled) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Each byte becomes two hex digits, high nibble first. Taking c as unsigned char keeps c >> 4
    // within 0..15.
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
    hex += ' ';
  }
  const std::string restored = zeb::DeScramble(scrambled);
  report.Paragraph(
      "The scrambler replaces every byte by another one of a permutation drawn from the "
      "platform generator with the seed 6815, so any program of the suite can read back what "
      "another one scrambled.");
  report.Table({{"text", text},
                {"scrambled (hex)", hex},
                {"unscrambled", restored},
                {"round trip", restored == text ? "identical" : "DIFFERENT"}});
}

// ---------------------------------------------------------------------------------------------
// Language tables

namespace {

using TTableRows = std::vector<std::vector<std::string>>;

// A header row with the first cell given, then each language named in English.
std::vector<std::string> LanguageHeader(const std::string& first) {
  std::vector<std::string> header{first};
  // The headers are the language names written in English, one per entry of LanguageID.
  for (const auto& name : zeb::LanguageID[zeb::lgEnglish]) header.emplace_back(name);
  // The first cell shifts every language one place, so language lg sits at index 1 + lg. That is
  // where the lgUnknown name is replaced.
  header[1 + zeb::lgUnknown] = "(unknown)";
  return header;
}

// One row per entry: its label, then per language the short and the long form (or one form).
template <size_t N>
TTableRows LanguageRows(const std::string& what, int firstLabel,
                        const zeb::TLanguageTable<N>& shortForms,
                        const zeb::TLanguageTable<N>* longForms) {
  TTableRows rows{LanguageHeader(what)};
  for (size_t i = 0; i < N; ++i) {
    std::vector<std::string> row{std::to_string(firstLabel + static_cast<int>(i))};
    for (size_t lg = 0; lg < shortForms.size(); ++lg) {
      std::string cell(shortForms[lg][i]);
      // With long forms each cell reads "short / long". Without them it holds the single form.
      if (longForms) cell.append(" / ").append((*longForms)[lg][i]);
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

void DemoLanguageTables(Report& report) {
  report.Paragraph(
      "Language tables: month and weekday names (short / long, Monday first), the "
      "number words 0 to 12 and the names of the languages, as date displays and "
      "calendars use them.");
  report.Table(LanguageRows("month", 1, zeb::MonthShort, &zeb::MonthLong));
  report.Table(LanguageRows("day", 1, zeb::WeekDayShort, &zeb::WeekDayLong));
  // N is given explicitly because the nullptr argument leaves nothing to deduce it from. The 13
  // entries cover the words for 0 to 12.
  report.Table(LanguageRows<13>("number", 0, zeb::NumWords, nullptr));

  TTableRows names{LanguageHeader("written in \\ of")};
  // Rows follow the language the names are written in and columns the language named. Each row
  // starts with that language's xmlLanguage tag.
  for (size_t in = 0; in < zeb::LanguageID.size(); ++in) {
    std::vector<std::string> row{std::string(zeb::xmlLanguage[in])};
    for (const auto& name : zeb::LanguageID[in]) row.emplace_back(name);
    names.push_back(row);
  }
  report.Table(names);
}

}  // namespace zebdemo
