/*
 * Implements the TStrings algorithms only through the virtual accessors (Get, Put, InsertObject,
 * Delete, Clear), and TStringList on a vector of string/object items. Each compound TStrings
 * operation runs inside BatchUpdate, which raises FUpdateCount and calls SetUpdateState on the
 * outermost begin and end. TStringList uses that hook with FChangingFired so that, inside an
 * update, OnChanging fires before the first real change and OnChange fires once at the final
 * EndUpdate. Sorted lists stay ordered by their own CompareStrings, and all searching and
 * inserting in them uses binary search over that same order.
 */
#include "platform/stringlist.h"

#include <algorithm>
#include <numeric>

#include "platform/ascii.h"
#include "platform/stream.h"

namespace zeb {

namespace {

// Letters are compared as capitals, so '_' sorts after them as it does after 'Z'.
unsigned char FoldAscii(char c) {
  // The cast to unsigned char makes bytes above 0x7F count as 128..255 rather than negative, so
  // they sort after all ASCII.
  return static_cast<unsigned char>(AsciiToUpper(c));
}

// Returns the difference of the first differing folded bytes, so only its sign carries meaning.
int CompareIgnoringAsciiCase(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const int difference = FoldAscii(a[i]) - FoldAscii(b[i]);
    if (difference != 0) return difference;
  }
  // With an equal common prefix the shorter string sorts first: "ab" against "ABC" gives common =
  // 2, then 0 - 1 = -1.
  return (a.size() > common) - (b.size() > common);
}

std::string Quoted(const std::string& s, char quote) {
  // Each quote inside is doubled, so with quote '"' the string a"b becomes "a""b".
  std::string result(1, quote);
  for (char c : s) {
    result += c;
    if (c == quote) result += quote;
  }
  result += quote;
  return result;
}

// Reads the quoted string that starts at text[pos] (a quote character) and moves pos past its
// closing quote; doubled quote characters stand for one. An unterminated string runs to the end.
std::string ExtractQuoted(const std::string& text, size_t& pos, char quote) {
  std::string result;
  // Steps over the opening quote.
  ++pos;
  while (pos < text.size()) {
    const size_t close = text.find(quote, pos);
    if (close == std::string::npos) break;
    result.append(text, pos, close - pos);
    pos = close + 1;
    // A quote followed by another quote is one literal quote and the scan goes on; any other
    // closing quote ends the string with pos just past it.
    if (pos < text.size() && text[pos] == quote) {
      result += quote;
      ++pos;
    } else {
      return result;
    }
  }
  // Reached only when no closing quote is left; for example "abc with no closing quote yields abc
  // and pos = text.size().
  if (pos < text.size()) result.append(text, pos);
  pos = text.size();
  return result;
}

const std::string kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::CheckIndex(int Index, int Limit) {
  if (Index < 0 || Index >= Limit)
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// EndUpdate also runs when change throws; otherwise FUpdateCount would stay raised and change
// events would be held back for good.
template <class Change>
void TStrings::BatchUpdate(Change&& change) {
  BeginUpdate();
  try {
    change();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const std::string& S1, const std::string& S2) const {
  return CompareIgnoringAsciiCase(S1, S2);
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
  const int index = Count();
  InsertObject(index, S, AObject);
  return index;
}

void TStrings::Put(int Index, const std::string& S) {
  TObject* object = GetObject(Index);
  const std::string copy = S;  // S may be the string about to be deleted
  // Replaces the string by deleting and reinserting it at the same index with the same object; the
  // batch makes that one change for the events.
  BatchUpdate([&] {
    Delete(Index);
    InsertObject(Index, copy, object);
  });
}

void TStrings::Exchange(int Index1, int Index2) {
  // Both strings and objects are read before any Put, because the first Put replaces the string
  // that s1 or s2 would otherwise refer to.
  const std::string s1 = Get(Index1);
  const std::string s2 = Get(Index2);
  TObject* o1 = GetObject(Index1);
  TObject* o2 = GetObject(Index2);
  BatchUpdate([&] {
    Put(Index1, s2);
    PutObject(Index1, o2);
    Put(Index2, s1);
    PutObject(Index2, o1);
  });
}

void TStrings::Move(int CurIndex, int NewIndex) {
  const std::string s = Get(CurIndex);
  TObject* object = GetObject(CurIndex);
  // Get has already validated CurIndex. NewIndex must be below Count, because after the Delete the
  // list is one shorter and InsertObject then accepts at most that new Count; Move(0, 2) on three
  // items ends with the item last.
  CheckIndex(NewIndex, Count());
  if (CurIndex == NewIndex) return;
  BatchUpdate([&] {
    Delete(CurIndex);
    InsertObject(NewIndex, s, object);
  });
}

void TStrings::AddStrings(const TStrings& Strings) {
  BatchUpdate([&] {
    const int count = Strings.Count();  // Strings may be this list
    for (int i = 0; i < count; ++i) {
      // Copied because Get returns a reference into the source, and adding to this same list may
      // move its storage.
      const std::string s = Strings.Get(i);
      AddObject(s, Strings.GetObject(i));
    }
  });
}

int TStrings::IndexOf(const std::string& S) const {
  for (int i = 0, count = Count(); i < count; ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
  for (int i = 0, count = Count(); i < count; ++i)
    if (GetObject(i) == AObject) return i;
  return -1;
}

std::string TStrings::Text() const {
  // Every string gets CR LF, so an empty list gives "" and a list of one empty string gives
  // "\r\n".
  std::string text;
  for (int i = 0, count = Count(); i < count; ++i) {
    text += Get(i);
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(std::string Value) {
  BatchUpdate([&] {
    Clear();
    size_t pos = 0;
    while (pos < Value.size()) {
      // find_first_of returns npos when no break remains; std::min turns that into the end of the
      // text.
      const size_t end = std::min(Value.find_first_of("\r\n", pos), Value.size());
      Add(Value.substr(pos, end - pos));
      pos = end;
      // CR LF, lone CR and lone LF each count as one break: "a\r\n\nb" gives "a", "", "b", and a
      // trailing break adds no empty line because the loop stops at the end.
      if (pos < Value.size() && Value[pos] == '\r') ++pos;
      if (pos < Value.size() && Value[pos] == '\n') ++pos;
    }
  });
}

std::string TStrings::JoinDelimited(char Delim, char Quote, bool Strict) const {
  const int count = Count();
  // Without this the single empty string would be written as "", which SplitDelimited reads back
  // as an empty list.
  if (count == 1 && Get(0).empty()) return std::string(2, Quote);
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string& s = Get(i);
    // An empty string among others is not quoted: "a", "", "b" gives a,,b and reads back the same,
    // because the middle token is empty.
    const bool needsQuotes = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == Delim || c == Quote || (!Strict && IsAsciiBlankOrControl(c));
    });
    if (i > 0) text += Delim;
    text += needsQuotes ? Quoted(s, Quote) : s;
  }
  return text;
}

void TStrings::SplitDelimited(const std::string& Value, char Delim, char Quote, bool Strict) {
  const size_t length = Value.size();
  size_t pos = 0;
  auto skipBlanks = [&] {
    if (!Strict)
      while (pos < length && IsAsciiBlankOrControl(Value[pos])) ++pos;
  };
  BatchUpdate([&] {
    Clear();
    skipBlanks();
    while (pos < length) {
      if (Value[pos] == Quote) {
        // ExtractQuoted leaves pos just past the closing quote.
        Add(ExtractQuoted(Value, pos, Quote));
      } else {
        const size_t start = pos;
        // An unquoted token ends at the delimiter, or, when not strict, at a blank or control
        // character, so "a b,c" splits into a, b and c.
        while (pos < length && Value[pos] != Delim &&
               (Strict || !IsAsciiBlankOrControl(Value[pos])))
          ++pos;
        Add(Value.substr(start, pos - start));
      }
      skipBlanks();
      // One delimiter is consumed per token. Only a delimiter that is the very last byte adds an
      // empty string: "a," gives "a", "", but "a, " (not strict) gives just "a".
      if (pos < length && Value[pos] == Delim) {
        ++pos;
        if (pos == length) Add("");
        skipBlanks();
      }
    }
  });
}

std::string TStrings::DelimitedText() const {
  return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(std::string Value) {
  SplitDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

std::string TStrings::CommaText() const {
  return JoinDelimited(',', '"', false);
}

void TStrings::SetCommaText(std::string Value) {
  SplitDelimited(Value, ',', '"', false);
}

std::string TStrings::Names(int Index) const {
  const std::string& s = Get(Index);
  // Only the first separator splits: for "a=b=c" the name is "a", and ValueFromIndex gives "b=c".
  const size_t separator = s.find(FNameValueSeparator);
  return separator == std::string::npos ? std::string() : s.substr(0, separator);
}

std::string TStrings::ValueFromIndex(int Index) const {
  const std::string& s = Get(Index);
  const size_t separator = s.find(FNameValueSeparator);
  return separator == std::string::npos ? std::string() : s.substr(separator + 1);
}

int TStrings::IndexOfName(const std::string& Name) const {
  for (int i = 0, count = Count(); i < count; ++i) {
    const std::string& s = Get(i);
    const size_t separator = s.find(FNameValueSeparator);
    // Strings without a separator never match, and names compare by CompareStrings, so case
    // follows the list's rules.
    if (separator != std::string::npos && CompareStrings(s.substr(0, separator), Name) == 0)
      return i;
  }
  return -1;
}

std::string TStrings::Values(const std::string& Name) const {
  const int index = IndexOfName(Name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value) {
  const int index = IndexOfName(Name);
  if (Value.empty()) {
    if (index >= 0) Delete(index);
  } else if (index < 0) {
    Add(Name + FNameValueSeparator + Value);
  } else {
    // Goes through Put, which keeps the item's object; on a sorted TStringList its Put raises
    // EListError.
    Put(index, Name + FNameValueSeparator + Value);
  }
}

void TStrings::LoadFromStream(TStream& Stream) {
  // Clamped at 0 when the position lies beyond the end. ReadBuffer raises EReadError if the stream
  // delivers fewer bytes than Size promised.
  const int64_t available = std::max<int64_t>(Stream.Size() - Stream.Position(), 0);
  std::string text(static_cast<size_t>(available), '\0');
  Stream.ReadBuffer(text.data(), available);
  if (text.starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
  SetText(std::move(text));
}

void TStrings::SaveToStream(TStream& Stream) const {
  const std::string text = Text();
  Stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TStrings::SaveToFile(const std::string& FileName) const {
  TFileStream file(FileName, fmCreate);
  SaveToStream(file);
}

void TStrings::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TStrings*>(Source);
  if (!source) return TPersistent::Assign(Source);
  // Without this, the Clear below would empty the source before it is copied.
  if (source == this) return;
  BatchUpdate([&] {
    Clear();
    FDelimiter = source->FDelimiter;
    FQuoteChar = source->FQuoteChar;
    FNameValueSeparator = source->FNameValueSeparator;
    FStrictDelimiter = source->FStrictDelimiter;
    AddStrings(*source);
  });
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::TStringList(const TStringList& Other) : TStrings() {
  Assign(const_cast<TStringList*>(&Other));  // Assign only reads its source
}

TStringList& TStringList::operator=(const TStringList& Other) {
  Assign(const_cast<TStringList*>(&Other));
  return *this;
}

void TStringList::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TStringList*>(Source);
  if (!source || source == this) return TStrings::Assign(Source);
  // The sorted flag is off while the strings are added, so the sorted AddObject path with its
  // duplicate rules does not reorder or drop them; the source's own flags are copied only
  // afterwards.
  BatchUpdate([&] {
    FSorted = false;  // the strings arrive in the source's order, which the flags below keep
    TStrings::Assign(Source);
    FCaseSensitive = source->FCaseSensitive;
    FDuplicates = source->FDuplicates;
    FSorted = source->FSorted;
  });
}

void TStringList::Changing() {
  // Inside an update only the first change fires OnChanging; FChangingFired remembers it for
  // SetUpdateState.
  if (UpdateCount() > 0) {
    if (FChangingFired) return;
    FChangingFired = true;
  }
  if (OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
  // At the final EndUpdate OnChange fires only if some change called Changing, so an update with
  // no change fires nothing.
  if (Updating || !FChangingFired) return;
  FChangingFired = false;
  if (OnChange) OnChange(this);
}

void TStringList::CheckUnsorted() const {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
}

const std::string& TStringList::Get(int Index) const {
  CheckIndex(Index, Count());
  return FItems[static_cast<size_t>(Index)].String;
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index, Count());
  return FItems[static_cast<size_t>(Index)].Object;
}

void TStringList::Put(int Index, const std::string& S) {
  CheckUnsorted();
  // Replaces the string in place instead of the base delete-and-insert, so the change fires one
  // event pair.
  CheckIndex(Index, Count());
  Changing();
  FItems[static_cast<size_t>(Index)].String = S;
  Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index, Count());
  Changing();
  FItems[static_cast<size_t>(Index)].Object = AObject;
  Changed();
}

int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
  // The case-sensitive comparison is plain byte order; the flag must not change without
  // re-sorting, or the binary searches below would go wrong.
  return FCaseSensitive ? S1.compare(S2) : TStrings::CompareStrings(S1, S2);
}

int TStringList::LowerBound(const std::string& S) const {
  // partition_point needs FItems ordered by this same CompareStrings, which holds for a sorted
  // list.
  const auto it = std::partition_point(FItems.begin(), FItems.end(), [&](const Item& item) {
    return CompareStrings(item.String, S) < 0;
  });
  return static_cast<int>(it - FItems.begin());
}

int TStringList::UpperBound(const std::string& S) const {
  const auto it = std::partition_point(FItems.begin(), FItems.end(), [&](const Item& item) {
    return CompareStrings(item.String, S) <= 0;
  });
  return static_cast<int>(it - FItems.begin());
}

void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
  Item item{S, AObject};  // copied first: S may refer to a string of this list
  Changing();
  FItems.insert(FItems.begin() + Index, std::move(item));
  Changed();
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
  int index = Count();
  if (FSorted) {
    index = LowerBound(S);
    // With [a, b, b, c] and S = b: LowerBound gives 1, and the string there equals S; dupAccept
    // then inserts at UpperBound = 3, after the equal strings, while dupIgnore returns 1 without
    // change or events.
    if (index < Count() && CompareStrings(FItems[static_cast<size_t>(index)].String, S) == 0) {
      switch (FDuplicates) {
        case dupIgnore:
          return index;
        case dupError:
          throw EListError("String list does not allow duplicates");
        case dupAccept:
          index = UpperBound(S);
          break;
      }
    }
  }
  // An unsorted list appends at Count with no duplicate check.
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  CheckUnsorted();
  // The limit Count + 1 allows inserting at the end.
  CheckIndex(Index, Count() + 1);
  InsertItem(Index, S, AObject);
}

void TStringList::Delete(int Index) {
  CheckIndex(Index, Count());
  Changing();
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckUnsorted();
  CheckIndex(Index1, Count());
  CheckIndex(Index2, Count());
  Changing();
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  CheckUnsorted();
  CheckIndex(CurIndex, Count());
  CheckIndex(NewIndex, Count());
  if (CurIndex == NewIndex) return;
  Changing();
  const auto from = FItems.begin() + CurIndex;
  const auto to = FItems.begin() + NewIndex;
  // On [a, b, c, d], Move(1, 3) rotates b past c and d to give [a, c, d, b]; Move(3, 1) rotates d
  // to the front of b to give [a, d, b, c].
  if (CurIndex < NewIndex)
    std::rotate(from, from + 1, to + 1);
  else
    std::rotate(to, from, from + 1);
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  int index = -1;
  return Find(S, index) ? index : -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
  if (FSorted) {
    Index = LowerBound(S);
    return Index < Count() && CompareStrings(FItems[static_cast<size_t>(Index)].String, S) == 0;
  }
  // When S is absent, Index is left at Count.
  for (Index = 0; Index < Count(); ++Index)
    if (CompareStrings(FItems[static_cast<size_t>(Index)].String, S) == 0) return true;
  return false;
}

void TStringList::SortItems() {
  // Fewer than two items need no sorting and fire no events.
  if (FItems.size() < 2) return;
  Changing();
  std::stable_sort(FItems.begin(), FItems.end(), [&](const Item& a, const Item& b) {
    return CompareStrings(a.String, b.String) < 0;
  });
  Changed();
}

void TStringList::Sort() {
  if (!FSorted) SortItems();
}

void TStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  // Turning the flag off keeps the current order.
  if (Value) SortItems();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  // Re-sorts under the new comparison so the binary searches stay valid.
  if (FSorted) SortItems();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  CheckUnsorted();
  if (FItems.size() < 2) return;
  // The comparison sees the list unchanged while the order is worked out on indices.
  std::vector<int> order(FItems.size());
  std::iota(order.begin(), order.end(), 0);
  // If Compare throws, it does so before Changing, and the list is left as it was.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return Compare(this, a, b) < 0; });
  Changing();
  std::vector<Item> sorted;
  sorted.reserve(FItems.size());
  // order is a permutation of all indices, so every item is moved exactly once.
  for (int index : order) sorted.push_back(std::move(FItems[static_cast<size_t>(index)]));
  FItems = std::move(sorted);
  Changed();
}

}  // namespace zeb
