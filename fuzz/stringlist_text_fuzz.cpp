// Feeds arbitrary bytes through the text parsers of TStringList (line text, comma text and
// delimited text with the delimiter, quote character and strictness taken from the input) and
// checks that writing the parsed list and parsing it again gives the same list.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/stringlist.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool SameItems(const zeb::TStringList& a, const zeb::TStringList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a.Strings(i) != b.Strings(i)) return false;
  return true;
}

// Writing and re-reading the delimited form is exact unless the quote character equals the
// delimiter or, when blanks separate items, either of them is a blank.
bool DelimitedFormRoundTrips(char delimiter, char quote, bool strict) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  return delimiter != quote && (strict || (!isBlank(delimiter) && !isBlank(quote)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const char delimiter = static_cast<char>(data[0]);
  const char quote = static_cast<char>(data[1]);
  const uint8_t mode = data[2];
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

  zeb::TStringList parsed;
  zeb::TStringList reparsed;
  switch (mode % 3) {
    case 0:
      parsed.SetText(text);
      reparsed.SetText(parsed.Text());
      Require(SameItems(parsed, reparsed));
      break;
    case 1:
      parsed.SetCommaText(text);
      reparsed.SetCommaText(parsed.CommaText());
      Require(SameItems(parsed, reparsed));
      break;
    default: {
      const bool strict = (mode & 0x80) != 0;
      for (zeb::TStringList* list : {&parsed, &reparsed}) {
        list->SetDelimiter(delimiter);
        list->SetQuoteChar(quote);
        list->SetStrictDelimiter(strict);
      }
      parsed.SetDelimitedText(text);
      reparsed.SetDelimitedText(parsed.DelimitedText());
      if (DelimitedFormRoundTrips(delimiter, quote, strict)) Require(SameItems(parsed, reparsed));
      break;
    }
  }
  // The name=value view must cope with whatever was parsed.
  for (int i = 0; i < parsed.Count(); ++i) parsed.Values(parsed.Names(i));
  return 0;
}
