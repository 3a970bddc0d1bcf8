// The XML tag scanners over streams and text files, the attribute scanner, and the two search
// helpers built on the same tag reading.
#include <algorithm>
#include <atomic>

#include "core/streams.h"
#include "platform/ascii.h"

namespace zeb {

namespace {

std::atomic<int64_t> gMaxXMLContentsLength{kDefaultMaxXMLContentsLength};

using TAppendResult = TBufferedStreamReader::TAppendResult;

bool EndsWithIgnoringCase(std::string_view Text, std::string_view LowerSuffix) {
  if (Text.size() < LowerSuffix.size()) return false;
  const std::string_view tail = Text.substr(Text.size() - LowerSuffix.size());
  return EqualIgnoringAsciiCase(tail, LowerSuffix);
}

size_t Limit() {
  return static_cast<size_t>(gMaxXMLContentsLength.load());
}

int LastIndex(std::span<const std::string> TagList) {
  return static_cast<int>(TagList.size()) - 1;
}

int IndexInList(std::string_view Name, std::span<const std::string> TagList) {
  const auto found = std::find(TagList.begin(), TagList.end(), Name);
  return found == TagList.end() ? LastIndex(TagList) : static_cast<int>(found - TagList.begin());
}

// What a tag head turned out to be.
enum class THeadResult { hrTag, hrEnd, hrTooLong };

// Consumes bytes up to and including the end of a comment ("-->", Repeated = '-') or of a CDATA
// section ("]]>", Repeated = ']'); no text is kept.
template <class Source>
void SkipPastSectionEnd(Source& In, char Repeated) {
  int run = 0;  // consecutive Repeated bytes just read
  for (int c = In.Get(); c >= 0; c = In.Get()) {
    if (c == '>' && run >= 2) return;
    run = c == static_cast<unsigned char>(Repeated) ? run + 1 : 0;
  }
}

// Splits a complete tag text (what stood between '<' and '>') into name, attributes and whether
// contents follow.
TXMLTagHead ParseTagText(std::string_view Text, bool Complete) {
  if (Complete) Text.remove_suffix(1);  // '>'
  const bool instruction = !Text.empty() && Text.front() == '?';
  const bool empty = !instruction && !Text.empty() && Text.back() == '/';
  if (empty || (instruction && Complete && Text.size() > 1 && Text.back() == '?'))
    Text.remove_suffix(1);
  const size_t blank =
      static_cast<size_t>(std::find_if(Text.begin(), Text.end(), IsXMLWhite) - Text.begin());
  TXMLTagHead head;
  head.Name = AsciiLowerCase(Text.substr(0, blank));
  head.Attributes = StripXMLWhite(Text.substr(blank));
  head.HasContents = !empty && !head.Name.empty() && head.Name.front() != '/' && !instruction;
  return head;
}

// Reads from the next '<' through the end of its tag, passing over comments, CDATA sections and
// declarations.
template <class Source>
THeadResult ReadTagHead(Source& In, TXMLTagHead& Head) {
  static constexpr std::string_view kComment = "!--";
  static constexpr std::string_view kCData = "![CDATA[";
  std::string text;
  for (;;) {
    if (!In.SkipPast('<')) return THeadResult::hrEnd;
    // Read the opening characters one by one while they may still begin a comment or CDATA.
    text.clear();
    int c = 0;
    while ((c = In.Get()) >= 0) {
      text += static_cast<char>(c);
      if (c == '>' || !(kComment.starts_with(text) || kCData.starts_with(text))) break;
      if (text == kComment || text == kCData) break;
    }
    if (text == kComment) {
      SkipPastSectionEnd(In, '-');
      continue;
    }
    if (text == kCData) {
      SkipPastSectionEnd(In, ']');
      continue;
    }
    bool complete = c == '>';
    while (c >= 0 && !complete) {
      const TAppendResult r = In.AppendThrough('>', text, Limit());
      if (r == TBufferedStreamReader::arLimit) return THeadResult::hrTooLong;
      if (r == TBufferedStreamReader::arEnd) break;
      // A processing instruction ends at "?>"; its text may hold '>'.
      complete = text.front() != '?' || text.size() < 3 || text.ends_with("?>");
    }
    if (!text.empty() && text.front() == '!' && complete) continue;  // other declarations
    Head = ParseTagText(text, complete);
    return THeadResult::hrTag;
  }
}

// Reads the contents of element Name up to its closing tag, which is consumed. The closing tag
// ends with '>', so it suffices to test the text for it each time a '>' arrives. With
// DropTailAtEnd the text after the last '>' is dropped when the input ends.
template <class Source>
bool ReadContents(Source& In, const std::string& Name, std::string& Contents, bool DropTailAtEnd) {
  const std::string closing = "</" + Name + ">";
  for (;;) {
    const size_t pieceStart = Contents.size();
    switch (In.AppendThrough('>', Contents, Limit())) {
      case TBufferedStreamReader::arFound:
        if (EndsWithIgnoringCase(Contents, closing)) {
          Contents.resize(Contents.size() - closing.size());
          return true;
        }
        break;
      case TBufferedStreamReader::arEnd:
        if (DropTailAtEnd) Contents.resize(pieceStart);
        return true;
      case TBufferedStreamReader::arLimit:
        Contents.clear();
        return false;
    }
  }
}

template <class Source>
bool SkipToTag(Source& In, std::string_view Name, TXMLTagHead& Head) {
  for (THeadResult r = ReadTagHead(In, Head); r != THeadResult::hrEnd; r = ReadTagHead(In, Head))
    if (r == THeadResult::hrTag && Head.Name == Name) return true;
  return false;
}

template <class Source>
int ReadNextTag(Source& In, std::span<const std::string> TagList, std::string& Attributes,
                std::string& Contents, bool DropTailAtEnd) {
  Attributes.clear();
  Contents.clear();
  TXMLTagHead head;
  if (ReadTagHead(In, head) != THeadResult::hrTag) return LastIndex(TagList);
  Attributes = std::move(head.Attributes);
  if (head.HasContents && !ReadContents(In, head.Name, Contents, DropTailAtEnd))
    return LastIndex(TagList);
  return IndexInList(head.Name, TagList);
}

}  // namespace

std::string_view StripXMLWhite(std::string_view s) {
  while (!s.empty() && IsXMLWhite(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXMLWhite(s.back())) s.remove_suffix(1);
  return s;
}

int64_t MaxXMLContentsLength() {
  return gMaxXMLContentsLength.load();
}

void SetMaxXMLContentsLength(int64_t Bytes) {
  gMaxXMLContentsLength.store(std::max<int64_t>(Bytes, 1));
}

int ReadNextTagInStream(TStream& Stream, std::span<const std::string> TagList,
                        std::string& Attributes, std::string& Contents) {
  TBufferedStreamReader in(Stream);
  return ReadNextTag(in, TagList, Attributes, Contents, false);
}

int ReadNextTagInTextFile(TTextFile& f, std::span<const std::string> TagList,
                          std::string& Attributes, std::string& Contents) {
  TTextFileReader in(f);
  return ReadNextTag(in, TagList, Attributes, Contents, true);
}

std::string ScanForXMLAttrib(std::string_view Attributes, std::string_view AttrName) {
  enum { sName, sAfterEquals, sQuoted, sPlain } state = sName;
  const std::string wanted = AsciiLowerCase(AttrName);
  std::string name;
  std::string value;
  auto matches = [&] { return AsciiLowerCase(StripXMLWhite(name)) == wanted; };
  for (const char c : Attributes) {
    bool complete = false;
    switch (state) {
      case sName:
        if (c == '"') return {};
        if (c == '=')
          state = sAfterEquals;
        else
          name += c;
        break;
      case sAfterEquals:
        if (IsXMLWhite(c)) break;
        if (c == '=') return {};
        if (c == '"') {
          state = sQuoted;
        } else {
          value += c;
          state = sPlain;
        }
        break;
      case sQuoted:
        if (c == '"')
          complete = true;
        else
          value += c;
        break;
      case sPlain:
        if (c == '=') return {};
        if (IsXMLWhite(c) || c == '"')
          complete = true;
        else
          value += c;
        break;
    }
    if (complete) {
      if (matches()) return value;
      name.clear();
      value.clear();
      state = sName;
    }
  }
  return matches() ? value : std::string();
}

bool SkipToXMLTag(TBufferedStreamReader& In, std::string_view Name, TXMLTagHead& Head) {
  return SkipToTag(In, Name, Head);
}

bool SkipToXMLTag(TTextFileReader& In, std::string_view Name, TXMLTagHead& Head) {
  return SkipToTag(In, Name, Head);
}

bool ScanStreamForXMLTag(TStream& Stream, std::string_view TagName, std::string& Attributes,
                         std::string& Contents) {
  TBufferedStreamReader in(Stream);
  Attributes.clear();
  Contents.clear();
  TXMLTagHead head;
  if (!SkipToTag(in, AsciiLowerCase(TagName), head)) return false;
  Attributes = std::move(head.Attributes);
  return !head.HasContents || ReadContents(in, head.Name, Contents, false);
}

void ReadStreamUntilTagList(TStream& Stream, std::span<const std::string> TagList, int& Ix) {
  Ix = -1;
  int64_t tagStart = 0;
  {
    TBufferedStreamReader in(Stream);
    TXMLTagHead head;
    for (;;) {
      // Stop in front of the '<' so that the position of the tag is known.
      if (!in.SkipPast('<')) return;
      in.Unget();
      tagStart = in.Position();
      const THeadResult r = ReadTagHead(in, head);
      if (r == THeadResult::hrEnd) return;
      if (r != THeadResult::hrTag) continue;
      const auto found = std::find(TagList.begin(), TagList.end(), head.Name);
      if (found != TagList.end()) {
        Ix = static_cast<int>(found - TagList.begin());
        break;
      }
    }
  }
  Stream.SetPosition(tagStart);
}

}  // namespace zeb
