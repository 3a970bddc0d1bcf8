#include "core/zebbase.h"

#include <algorithm>
#include <utility>

#include "core/streams.h"
#include "core/stringl.h"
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

// ASCII case folding is enough for tags, attribute names and enumeration names: they are
// compared as the suite writes them, and UTF-8 bytes above 127 pass through unchanged. Ids are the
// application's text and are compared as EqualAnsiStrings compares.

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
  return c == '>' || c == '/' || static_cast<unsigned char>(c) <= ' ';
}

bool StartsName(char c) {
  return IsAsciiLetter(c) || c == '_' || c == ':';
}

// Whether the attribute text of an opening tag carries the suite's signature and an id that
// matches DataID.
bool IsWantedEnvelope(std::string_view Attributes, std::string_view DataID) {
  if (AsciiLowerCase(Attributes).find(AsciiLowerCase(XMLSignature)) == std::string::npos)
    return false;
  if (DataID.empty()) return true;
  const std::string id = XMLUnescape(ScanForXMLAttrib(Attributes, "id"));
  return EqualAnsiStrings(StripXMLWhite(id), StripXMLWhite(DataID));
}

// Where the closing tag "</tag" begins when Text ends with it and white space at most.
std::optional<size_t> ClosingTagAt(std::string_view Text, std::string_view LowerTag) {
  while (!Text.empty() && IsXMLWhite(Text.back())) Text.remove_suffix(1);
  if (Text.size() < LowerTag.size() + 2) return std::nullopt;
  const size_t at = Text.size() - LowerTag.size() - 2;
  if (!Text.substr(at).starts_with("</") || !EqualIgnoringAsciiCase(Text.substr(at + 2), LowerTag))
    return std::nullopt;
  return at;
}

// Reads the body of an envelope, the text up to its closing tag: "</tag", white space, '>' (ASCII
// case ignored), or "</tag" at the very end of the input. False when the input ends before it.
// The body is read whole, however large, so that no value is cut.
template <class Source>
bool ReadBody(Source& In, std::string_view LowerTag, std::string& Body) {
  for (;;) {
    const bool found =
        In.AppendThrough('>', Body, Body.max_size()) == TBufferedStreamReader::arFound;
    const std::string_view text = std::string_view(Body).substr(0, Body.size() - (found ? 1 : 0));
    if (const std::optional<size_t> at = ClosingTagAt(text, LowerTag)) {
      Body.resize(*at);
      return true;
    }
    if (!found) return false;
  }
}

// The body of the next envelope named Tag from the reader's position (see ReadXMLEnvelopeBody).
template <class Source>
std::optional<std::string> ReadEnvelopeBody(Source& In, std::string_view Tag,
                                            std::string_view DataID) {
  if (Tag.empty()) return std::nullopt;
  const std::string name = AsciiLowerCase(Tag);
  TXMLTagHead head;
  while (SkipToXMLTag(In, name, head)) {
    if (!IsWantedEnvelope(head.Attributes, DataID)) continue;
    std::string body;
    if (head.HasContents && !ReadBody(In, name, body)) return std::nullopt;
    return body;
  }
  return std::nullopt;
}

// The end of a comment that starts at Pos, or npos when none starts there.
size_t CommentEnd(std::string_view Text, size_t Pos) {
  static constexpr std::string_view kOpen = "<!--", kClose = "-->";
  if (!Text.substr(Pos).starts_with(kOpen)) return std::string_view::npos;
  const size_t close = Text.find(kClose, Pos + kOpen.size());
  return close == std::string_view::npos ? Text.size() : close + kClose.size();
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

std::optional<std::string> ReadXMLEnvelopeBody(TTextFile& f, std::string_view Tag,
                                               std::string_view DataID) {
  TTextFileReader in(f);
  std::optional<std::string> body = ReadEnvelopeBody(in, Tag, DataID);
  // Text files are read by lines: a closing tag at the end of its line leaves the file at the
  // start of the next one.
  if (body && !f.Eof() && f.Eoln()) f.ReadLn();
  return body;
}

std::optional<std::string> ReadXMLEnvelopeBody(TStream& Stream, std::string_view Tag,
                                               std::string_view DataID) {
  const int64_t start = Stream.Position();
  TBufferedStreamReader in(Stream);
  std::optional<std::string> body = ReadEnvelopeBody(in, Tag, DataID);
  in.Release();
  if (!body) Stream.SetPosition(start);
  return body;
}

void ForEachXMLChild(std::string_view Body, const TXMLChildHandler& ApplyChild) {
  size_t pos = 0;
  while ((pos = Body.find('<', pos)) != std::string_view::npos) {
    if (const size_t commentEnd = CommentEnd(Body, pos); commentEnd != std::string_view::npos) {
      pos = commentEnd;
      continue;
    }
    if (pos + 1 >= Body.size() || !StartsName(Body[pos + 1])) {
      ++pos;
      continue;
    }
    size_t nameEnd = pos + 1;
    while (nameEnd < Body.size() && !EndsName(Body[nameEnd])) ++nameEnd;
    const size_t tagEnd = Body.find('>', nameEnd);
    if (tagEnd == std::string_view::npos) return;
    std::string_view attributes = Body.substr(nameEnd, tagEnd - nameEnd);
    const bool selfClosing = attributes.ends_with('/');
    if (selfClosing) attributes.remove_suffix(1);
    const std::string_view name = Body.substr(pos + 1, nameEnd - pos - 1);
    pos = tagEnd + 1;
    std::string_view value;
    if (!selfClosing) {
      const size_t valueEnd = std::min(Body.find("</", pos), Body.size());
      value = Body.substr(pos, valueEnd - pos);
      const size_t closeEnd = Body.find('>', valueEnd);
      pos = closeEnd == std::string_view::npos ? Body.size() : closeEnd + 1;
    }
    ApplyChild(name, StripXMLWhite(attributes), XMLUnescape(value));
  }
}

namespace {

template <class Input>
bool ReadWholeEnvelope(Input& In, std::string_view Tag, std::string_view DataID,
                       const TXMLChildHandler& ApplyChild) {
  const std::optional<std::string> body = ReadXMLEnvelopeBody(In, Tag, DataID);
  if (body && ApplyChild) ForEachXMLChild(*body, ApplyChild);
  return body.has_value();
}

}  // namespace

bool ReadXMLEnvelope(TTextFile& f, std::string_view Tag, std::string_view DataID,
                     const TXMLChildHandler& ApplyChild) {
  return ReadWholeEnvelope(f, Tag, DataID, ApplyChild);
}

bool ReadXMLEnvelope(TStream& Stream, std::string_view Tag, std::string_view DataID,
                     const TXMLChildHandler& ApplyChild) {
  return ReadWholeEnvelope(Stream, Tag, DataID, ApplyChild);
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
  text = StripXMLWhite(text);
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
  text = StripXMLWhite(text);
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
  name = StripXMLWhite(name);
  for (size_t i = 0; i < table.size(); ++i) {
    if (EqualIgnoringAsciiCase(table[i], name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace zeb
