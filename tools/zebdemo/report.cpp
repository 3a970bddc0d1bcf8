/*
 * Builds the demonstration's HTML page in memory and writes it out at the end. The constructor
 * creates the output folder; each adding method appends an escaped HTML fragment to FBody in the
 * order of the calls, while Summary keeps console lines apart in FSummary. Finish wraps FBody in a
 * page with its own styles and writes index.html, so nothing added after Finish reaches the
 * written page. Each file write that fails throws std::runtime_error.
 */
#include "report.h"

#include <fstream>
#include <stdexcept>

namespace zebdemo {

// Replaces the four characters HTML reads as markup or as the end of a double-quoted attribute;
// every other byte, UTF-8 sequences included, is copied unchanged, so "a<b" becomes "a&lt;b".
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Report::Report(std::filesystem::path dataDir, std::filesystem::path outDir)
    : FDataDir(std::move(dataDir)), FOutDir(std::move(outDir)) {
  std::filesystem::create_directories(FOutDir);
}

void Report::BeginSection(const std::string& title) {
  FBody += "<h2>" + HtmlEscape(title) + "</h2>\n";
}

void Report::Paragraph(const std::string& text) {
  FBody += "<p>" + HtmlEscape(text) + "</p>\n";
}

void Report::Table(const std::vector<std::vector<std::string>>& rows) {
  FBody += "<table>\n";
  // Only the first row becomes th cells; each later row uses td, whatever its length.
  bool header = true;
  for (const auto& row : rows) {
    FBody += "<tr>";
    for (const auto& cell : row) {
      const char* tag = header ? "th" : "td";
      // The code wrapper and the page's white-space:pre style keep the padding blanks of the
      // formatted numbers.
      FBody += std::string("<") + tag + "><code>" + HtmlEscape(cell) + "</code></" + tag + ">";
    }
    FBody += "</tr>\n";
    header = false;
  }
  FBody += "</table>\n";
}

void Report::Pre(const std::string& text) {
  FBody += "<pre>" + HtmlEscape(text) + "</pre>\n";
}

void Report::AttachFile(const std::string& name, const std::string& content,
                        const std::string& caption) {
  std::ofstream out(FOutDir / name, std::ios::binary);
  out << content;
  // The stream is checked after writing, so both a failed open and a failed write throw before the
  // link is added.
  if (!out) throw std::runtime_error("cannot write " + (FOutDir / name).string());
  FBody += "<p><a href=\"" + HtmlEscape(name) + "\">" + HtmlEscape(caption) + "</a></p>\n";
}

void Report::Image(const std::string& name, const std::string& caption) {
  FBody += "<figure><img src=\"" + HtmlEscape(name) + "\" alt=\"" + HtmlEscape(caption) +
           "\"><figcaption>" + HtmlEscape(caption) + "</figcaption></figure>\n";
}

void Report::Summary(const std::string& line) {
  FSummary.push_back(line);
}

std::filesystem::path Report::Finish() {
  const auto page = FOutDir / "index.html";
  std::ofstream out(page, std::ios::binary);
  out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>ZEB suite demonstration"
         "</title>\n<style>body{font-family:sans-serif;max-width:70em;margin:2em auto}"
         "table{border-collapse:collapse}td,th{border:1px solid #aaa;padding:2px 6px;"
         "white-space:pre}th{background:#eee}pre{background:#f6f6f6;padding:.5em}</style>"
         "</head><body>\n<h1>ZEB suite demonstration</h1>\n"
      << FBody << "</body></html>\n";
  if (!out) throw std::runtime_error("cannot write " + page.string());
  return page;
}

}  // namespace zebdemo
