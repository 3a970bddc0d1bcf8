#include "core/zebbase.h"

#include <algorithm>
#include <utility>

#include "platform/ascii.h"

namespace zeb {

// Constant initialisation: the progress state is in place before any code of the library runs.
constinit std::atomic<double> ProcStat{0.0};
double LastProcStat = 0;
FeedBackProcType MathFeedBackProc;
constinit std::atomic<bool> AbortMathProc{false};

bool AdvanceProcStat(double Steps) {
  const double count = ProcStat.fetch_add(Steps) + Steps;
  if (MathFeedBackProc) MathFeedBackProc(count);
  return AbortMathProc.load();
}

TCSVDelimiters ResolveCSVDelimiter(char c) {
  for (int d = csvBlank; d <= csvTab; ++d) {
    if (CSVDELIMITERS[d] == c) return static_cast<TCSVDelimiters>(d);
  }
  return csvUnknown;
}

std::string ComponentErrorMessage(std::string_view componentName, std::string_view problem) {
  std::string message = "Component \"";
  message.append(componentName).append("\": ").append(problem);
  return message;
}

// ---------------------------------------------------------------------------------------------
// The XML envelope and the spelling of values in envelope bodies.

namespace {

// ASCII case folding is enough here: tags, attribute names, ids and enumeration names are
// compared as the suite writes them, and UTF-8 bytes above 127 pass through unchanged.

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiBlank(s.back())) s.remove_suffix(1);
  return s;
}

template <class... Parts>
std::string Concat(const Parts&... parts) {
  std::string text;
  (text.append(std::string_view(parts)), ...);
  return text;
}

void WriteIndented(TTextFile& f, int indent, size_t extra, std::string_view text) {
  std::string line(static_cast<size_t>(std::max(indent, 0)) + extra, ' ');
  line.append(text);
  f.WriteLn(line);
}

// The characters escaped in values, with their entities.
struct TEscape {
  char Plain;
  std::string_view Entity;
};
constexpr TEscape kEscapes[] = {{'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'"', "&quot;"}};

const TEscape* EscapeOf(char c) {
  for (const TEscape& e : kEscapes) {
    if (e.Plain == c) return &e;
  }
  return nullptr;
}

// The escape whose entity begins text, or nullptr.
const TEscape* EscapeAtStart(std::string_view text) {
  for (const TEscape& e : kEscapes) {
    if (text.starts_with(e.Entity)) return &e;
  }
  return nullptr;
}

// A character that ends a tag name.
bool EndsName(char c) {
  return c == '>' || c == '/' || IsAsciiBlankOrControl(c);
}

bool StartsName(char c) {
  return IsAsciiLetter(c) || c == '_' || c == ':';
}

// Position of marker ("<tag" or "</tag", lower case) in a lower-cased line where it is a whole
// tag name, or npos. "<lbl" is not found in "<lblx".
size_t FindTag(std::string_view lowerLine, std::string_view marker) {
  for (size_t pos = lowerLine.find(marker); pos != std::string_view::npos;
       pos = lowerLine.find(marker, pos + 1)) {
    const size_t end = pos + marker.size();
    if (end == lowerLine.size() || EndsName(lowerLine[end])) return pos;
  }
  return std::string_view::npos;
}

size_t SkipBlanks(std::string_view s, size_t pos) {
  while (pos < s.size() && IsAsciiBlank(s[pos])) ++pos;
  return pos;
}

// The unescaped value of the id attribute of a line: the text after its opening quote up to the
// next quote (or the end of the line); empty when the line has no id attribute.
std::string IdAttribute(std::string_view line) {
  const std::string lower = AsciiLowerCase(line);
  for (size_t pos = lower.find("id"); pos != std::string::npos; pos = lower.find("id", pos + 1)) {
    if (pos == 0 || !IsAsciiBlank(lower[pos - 1])) continue;
    size_t p = SkipBlanks(lower, pos + 2);
    if (p >= lower.size() || lower[p] != '=') continue;
    p = SkipBlanks(lower, p + 1);
    if (p >= lower.size() || lower[p] != '"') continue;
    const size_t close = line.find('"', p + 1);
    const size_t length = close == std::string_view::npos ? std::string_view::npos : close - p - 1;
    return XMLUnescape(line.substr(p + 1, length));
  }
  return {};
}

bool IdMatches(std::string_view line, std::string_view dataID) {
  return dataID.empty() ||
         EqualIgnoringAsciiCase(TrimBlanks(IdAttribute(line)), TrimBlanks(dataID));
}

// Reads up to and including the opening line of the wanted envelope and returns that line;
// nullopt at the end of the file.
std::optional<std::string> SkipToEnvelope(TTextFile& f, std::string_view openMarker,
                                          std::string_view dataID) {
  while (!f.Eof()) {
    std::string line = f.ReadLn();
    const std::string lower = AsciiLowerCase(line);
    if (FindTag(lower, openMarker) != std::string::npos &&
        lower.find("zebcsuite") != std::string::npos && IdMatches(line, dataID)) {
      return line;
    }
  }
  return std::nullopt;
}

struct TXMLChild {
  std::string Name;
  std::string Attributes;
  std::string Value;
};

// Appends the elements <name attributes>value</name> and <name attributes/> that follow one
// another in a piece of body text: usually one per line, but a writer may put several on a line,
// or on the lines of the envelope's own tags. Text between elements, comments, processing
// instructions and closing tags are skipped; a value ends at the next closing tag (or the end).
void ParseChildren(std::string_view text, std::vector<TXMLChild>& body) {
  text = TrimBlanks(text);
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    if (pos + 1 >= text.size() || !StartsName(text[pos + 1])) {
      ++pos;
      continue;
    }
    size_t nameEnd = pos + 1;
    while (nameEnd < text.size() && !EndsName(text[nameEnd])) ++nameEnd;
    const size_t tagEnd = text.find('>', nameEnd);
    if (tagEnd == std::string_view::npos) return;
    std::string_view attributes = text.substr(nameEnd, tagEnd - nameEnd);
    const bool selfClosing = !attributes.empty() && attributes.back() == '/';
    if (selfClosing) attributes.remove_suffix(1);
    const std::string_view name = text.substr(pos + 1, nameEnd - pos - 1);
    pos = tagEnd + 1;
    std::string_view value;
    if (!selfClosing) {
      const size_t valueEnd = std::min(text.find("</", pos), text.size());
      value = text.substr(pos, valueEnd - pos);
      const size_t closeEnd = text.find('>', valueEnd);
      pos = closeEnd == std::string_view::npos ? text.size() : closeEnd + 1;
    }
    body.push_back(
        TXMLChild{std::string(name), std::string(TrimBlanks(attributes)), XMLUnescape(value)});
  }
}

// Collects the child elements up to the closing tag (those before it on its line included);
// false when the file ends before it.
bool ReadBody(TTextFile& f, std::string_view closeMarker, std::vector<TXMLChild>& body) {
  while (!f.Eof()) {
    const std::string line = f.ReadLn();
    const size_t close = FindTag(AsciiLowerCase(line), closeMarker);
    ParseChildren(std::string_view(line).substr(0, close), body);
    if (close != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> XMLEnvelopeBeginLines(bool CreateHeader, std::string_view ClassName,
                                               std::string_view Tag, std::string_view Version,
                                               std::string_view DataID, int Indent,
                                               std::string_view Product) {
  const std::string indent(static_cast<size_t>(std::max(Indent, 0)), ' ');
  std::vector<std::string> lines;
  if (CreateHeader) lines.push_back(Concat(indent, "<?xml version=\"1.0\"?>"));
  lines.emplace_back();
  lines.push_back(Concat(indent, "<!-- ", ClassName, " / ", Product, " -->"));
  lines.push_back(Concat(indent, "<", Tag, " sig=\"", XMLSignature, "\" vers=\"",
                         XMLEscape(Version), "\" id=\"", XMLEscape(DataID), "\">"));
  return lines;
}

void WriteXMLEnvelopeBegin(TTextFile& f, bool CreateHeader, std::string_view ClassName,
                           std::string_view Tag, std::string_view Version, std::string_view DataID,
                           int Indent, std::string_view Product) {
  for (const std::string& line :
       XMLEnvelopeBeginLines(CreateHeader, ClassName, Tag, Version, DataID, Indent, Product))
    f.WriteLn(line);
}

void WriteXMLChild(TTextFile& f, int Indent, std::string_view Name, std::string_view Value) {
  WriteIndented(f, Indent, 2, Concat("<", Name, ">", XMLEscape(Value), "</", Name, ">"));
}

void WriteXMLEnvelopeEnd(TTextFile& f, std::string_view Tag, int Indent) {
  WriteIndented(f, Indent, 0, Concat("</", Tag, ">"));
}

bool ReadXMLEnvelope(TTextFile& f, std::string_view Tag, std::string_view DataID,
                     const TXMLChildHandler& ApplyChild) {
  if (Tag.empty()) return false;
  const std::string openMarker = AsciiLowerCase(Concat("<", Tag));
  const std::string closeMarker = AsciiLowerCase(Concat("</", Tag));
  const std::optional<std::string> opening = SkipToEnvelope(f, openMarker, DataID);
  if (!opening) return false;

  // The body is collected first and applied only once its closing tag has been seen, so that a
  // truncated file leaves the object as it was. Children may follow the opening tag on its line.
  std::vector<TXMLChild> body;
  const std::string lowerOpening = AsciiLowerCase(*opening);
  const size_t openingEnd =
      std::min(opening->find('>', FindTag(lowerOpening, openMarker)), opening->size() - 1) + 1;
  const std::string_view rest = std::string_view(*opening).substr(openingEnd);
  const size_t close = FindTag(AsciiLowerCase(rest), closeMarker);
  ParseChildren(rest.substr(0, close), body);
  if (close == std::string::npos && !ReadBody(f, closeMarker, body)) return false;
  if (ApplyChild) {
    for (const TXMLChild& child : body) ApplyChild(child.Name, child.Attributes, child.Value);
  }
  return true;
}

std::string XMLEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (const TEscape* e = EscapeOf(c)) {
      escaped.append(e->Entity);
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

std::string XMLUnescape(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (const TEscape* e = text[i] == '&' ? EscapeAtStart(text.substr(i)) : nullptr) {
      plain.push_back(e->Plain);
      i += e->Entity.size();
    } else {
      plain.push_back(text[i++]);
    }
  }
  return plain;
}

std::optional<bool> XMLStrToBool(std::string_view text) {
  text = TrimBlanks(text);
  if (text == "1" || EqualIgnoringAsciiCase(text, "true")) return true;
  if (text == "0" || EqualIgnoringAsciiCase(text, "false")) return false;
  return std::nullopt;
}

std::string XMLColorStr(TColor color) {
  const size_t digits = (color >> 24) != 0 ? 8 : 6;
  std::string text(digits + 1, '$');
  for (size_t i = digits; i >= 1; --i, color >>= 4) text[i] = "0123456789ABCDEF"[color & 0xF];
  return text;
}

std::optional<TColor> XMLStrToColor(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() < 2 || text.size() > 9 || text[0] != '$') return std::nullopt;
  TColor color = 0;
  for (char c : text.substr(1)) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    color = color << 4 | static_cast<TColor>(digit);
  }
  return color;
}

int XMLNameIndex(std::span<const std::string_view> table, std::string_view name) {
  name = TrimBlanks(name);
  for (size_t i = 0; i < table.size(); ++i) {
    if (EqualIgnoringAsciiCase(table[i], name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zeb
