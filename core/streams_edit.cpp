// Splitting a stream into header lines and body, and search and replace in memory streams.
#include <algorithm>

#include "core/streams.h"
#include "platform/ascii.h"

namespace zeb {

namespace {

// Reads one line ending with CR LF, LF or CR (the end is consumed, not returned); false when the
// stream has no byte left.
bool ReadAnyLine(TBufferedStreamReader& In, std::string& Line) {
  Line.clear();
  int c = In.Get();
  if (c < 0) return false;
  for (; c >= 0 && c != '\n' && c != '\r'; c = In.Get()) Line += static_cast<char>(c);
  if (c == '\r') {
    const int next = In.Get();
    if (next >= 0 && next != '\n') In.Unget();
  }
  return true;
}

// A replacement text cut into literal pieces and modifier commands.
struct TReplacementPart {
  bool IsCommand;
  std::string Text;
};

std::vector<TReplacementPart> ParseReplacement(std::string_view Text, std::string_view Brackets) {
  std::vector<TReplacementPart> parts;
  if (Brackets.empty()) {
    parts.push_back({false, std::string(Text)});
    return parts;
  }
  const char open = Brackets.front();
  const char close = Brackets.back();
  while (!Text.empty()) {
    const size_t start = Text.find(open);
    const size_t end = start == std::string_view::npos ? start : Text.find(close, start + 1);
    if (end == std::string_view::npos) {
      parts.push_back({false, std::string(Text)});
      break;
    }
    if (start > 0) parts.push_back({false, std::string(Text.substr(0, start))});
    parts.push_back({true, std::string(Text.substr(start + 1, end - start - 1))});
    Text.remove_prefix(end + 1);
  }
  return parts;
}

}  // namespace

void ExtractFromStream(TStream& Stream, TMemoryStream& Mem, TStrings& Lines) {
  Lines.Clear();
  Mem.Clear();
  {
    TBufferedStreamReader in(Stream);
    std::string line;
    for (;;) {
      if (!ReadAnyLine(in, line)) return;
      if (line.empty()) break;
      Lines.Add(line);
    }
  }
  // CopyFrom takes a count of 0 as "the whole stream", so an empty body is not copied at all.
  const int64_t rest = Stream.Size() - Stream.Position();
  if (rest > 0) Mem.CopyFrom(Stream, rest);
  Mem.SetPosition(0);
}

int SearchAndReplace(TMemoryStream& InStream, TMemoryStream& OutStream, std::string_view FindText,
                     std::string_view ReplaceText, bool IgnoreCase, int FirstOccurrence,
                     int MaxReplacements, std::string_view ModifierBrackets,
                     const TSRUnknownModifierEvent& OnUnknownModifier) {
  const std::string_view input(reinterpret_cast<const char*>(InStream.Memory()),
                               static_cast<size_t>(InStream.Size()));
  // Searching a lower-cased copy keeps the positions of the original.
  const std::string foldedInput = IgnoreCase ? AsciiLowerCase(input) : std::string();
  const std::string foldedFind = IgnoreCase ? AsciiLowerCase(FindText) : std::string(FindText);
  const std::string_view haystack = IgnoreCase ? std::string_view(foldedInput) : input;
  const std::vector<TReplacementPart> parts = ParseReplacement(ReplaceText, ModifierBrackets);
  const char open = ModifierBrackets.empty() ? 0 : ModifierBrackets.front();
  const char close = ModifierBrackets.empty() ? 0 : ModifierBrackets.back();

  std::string output;
  output.reserve(input.size());
  int occurrence = 0;
  int replaced = 0;
  size_t copied = 0;  // input bytes before this position are in output
  for (size_t at = FindText.empty() ? std::string_view::npos : haystack.find(foldedFind);
       at != std::string_view::npos && (MaxReplacements <= 0 || replaced < MaxReplacements);
       at = haystack.find(foldedFind, at + FindText.size())) {
    if (++occurrence < FirstOccurrence) continue;
    ++replaced;
    const std::string match(input.substr(at, FindText.size()));
    output.append(input.substr(copied, at - copied));
    for (const TReplacementPart& part : parts) {
      if (!part.IsCommand) {
        output += part.Text;
        continue;
      }
      const std::string command = AsciiLowerCase(part.Text);
      if (command == "match") {
        output += match;
      } else if (command == "n") {
        output += std::to_string(replaced);
      } else if (OnUnknownModifier) {
        std::string substring = match;
        OnUnknownModifier(part.Text, substring);
        output += substring;
      } else {
        output += open + part.Text + close;
      }
    }
    copied = at + FindText.size();
  }
  output.append(input.substr(copied));

  OutStream.Clear();
  OutStream.WriteBuffer(output.data(), static_cast<int64_t>(output.size()));
  OutStream.SetPosition(0);
  return replaced;
}

}  // namespace zeb
