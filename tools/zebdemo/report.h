// The demonstration's report: an HTML page with one section per part of the suite, plus the
// files the page shows (pictures, generated data), all in one output folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zebdemo {

class Report {
 public:
  Report(std::filesystem::path dataDir, std::filesystem::path outDir);

  const std::filesystem::path& DataDir() const { return FDataDir; }
  const std::filesystem::path& OutDir() const { return FOutDir; }

  // Starts a section; the text added after it lands in that section.
  void BeginSection(const std::string& title);
  void Paragraph(const std::string& text);
  // A table whose first row is the header; cells are escaped.
  void Table(const std::vector<std::vector<std::string>>& rows);
  // Preformatted text, escaped; blanks are kept as they are.
  void Pre(const std::string& text);
  // Writes a file beside the page and links or shows it.
  void AttachFile(const std::string& name, const std::string& content, const std::string& caption);
  void Image(const std::string& name, const std::string& caption);

  // One line of the console summary.
  void Summary(const std::string& line);

  // Writes index.html and returns its path.
  std::filesystem::path Finish();
  const std::vector<std::string>& SummaryLines() const { return FSummary; }

 private:
  std::filesystem::path FDataDir;
  std::filesystem::path FOutDir;
  std::string FBody;
  std::vector<std::string> FSummary;
};

std::string HtmlEscape(const std::string& text);

}  // namespace zebdemo
