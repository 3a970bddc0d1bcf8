/*
 * Tests the string list: indexed editing with bounds checks, lookups that ignore case by default,
 * sorted mode with its duplicate policies, conversion to and from line, comma and delimited text,
 * name=value access, change events batched by BeginUpdate and EndUpdate, Assign, and loading and
 * saving through files and streams. ItemsOf and Fill work through the TStrings interface, so the
 * checks read a list only through Count and Strings and fill it only through Clear and Add. Lines
 * are written with CR LF, and CR, LF or CR LF are all read as line ends.
 */
#include "platform/stringlist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using Lines = std::vector<std::string>;

// Copies the items in index order so a whole list can be compared with one EXPECT_EQ.
Lines ItemsOf(const TStrings& list) {
  Lines items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Strings(i));
  return items;
}

// Clears first, so the list holds exactly the given items.
void Fill(TStrings& list, const Lines& items) {
  list.Clear();
  for (const auto& s : items) list.Add(s);
}

TEST(PlatformStringList, IndexedEditingAndBounds) {
  TStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("d"), 1);
  list.Insert(0, "a");
  list.Insert(2, "c");
  list.Insert(4, "e");  // at Count: appends
  EXPECT_EQ(ItemsOf(list), (Lines{"a", "b", "c", "d", "e"}));
  // Move takes the item out of index 0 and puts it at index 3 of the result, so a lands fourth.
  list.Move(0, 3);
  EXPECT_EQ(ItemsOf(list), (Lines{"b", "c", "d", "a", "e"}));
  list.Move(3, 0);
  list.Exchange(1, 4);
  list.Delete(2);
  list.SetStrings(0, "A");
  // Move(3, 0) restores a to e; exchanging b and e, deleting c and renaming a then gives this
  // order.
  EXPECT_EQ(ItemsOf(list), (Lines{"A", "e", "d", "b"}));
  try {
    list.Strings(4);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    // The message carries the offending index.
    EXPECT_STREQ(e.what(), "List index out of bounds (4)");
  }
  EXPECT_THROW(list.Insert(5, "x"), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  // Move also checks its destination: 4 equals Count and is out of range, while Insert accepts
  // Count.
  EXPECT_THROW(list.Move(0, 4), EListError);
  // The failed calls leave the count unchanged.
  EXPECT_EQ(list.Count(), 4);

  // A string of the list itself may be added while the storage grows.
  for (int i = 0; i < 100; ++i) list.Add(list.Strings(0));
  EXPECT_EQ(list.Strings(103), "A");
  // Adding the list to itself appends its 104 items once, giving 208, and does not also copy the
  // items it is adding.
  list.AddStrings(list);
  EXPECT_EQ(list.Count(), 208);
}

TEST(PlatformStringList, IndexOfFollowsCaseSensitivity) {
  TStringList list;
  Fill(list, {"Alpha", "beta", "ALPHA"});
  // Lookups ignore case by default and return the first match.
  EXPECT_EQ(list.IndexOf("alpha"), 0);
  EXPECT_EQ(list.IndexOf("gamma"), -1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("alpha"), -1);
  EXPECT_EQ(list.IndexOf("ALPHA"), 2);
}

TEST(PlatformStringList, SortedListsAndDuplicates) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"pear", "Apple", "fig", "apple", "Zucchini"}) list.Add(s);
  // dupIgnore (the default) drops "apple", equal to "Apple" ignoring case.
  EXPECT_EQ(ItemsOf(list), (Lines{"Apple", "fig", "pear", "Zucchini"}));
  // Under dupIgnore, adding an equal string returns the index of the one already there and adds
  // nothing.
  EXPECT_EQ(list.Add("FIG"), 1);
  int index = -1;
  EXPECT_TRUE(list.Find("PEAR", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Find("grape", index));
  EXPECT_EQ(index, 2);  // where it would go
  // A sorted list rejects any edit that would put an item at a chosen index.
  EXPECT_THROW(list.Insert(0, "x"), EListError);
  EXPECT_THROW(list.SetStrings(0, "x"), EListError);
  EXPECT_THROW(list.Exchange(0, 1), EListError);

  list.SetDuplicates(dupAccept);
  list.AddObject("FIG", &list);
  EXPECT_EQ(list.Add("fig"), 3);  // after the equal ones, in arrival order
  EXPECT_EQ(ItemsOf(list), (Lines{"Apple", "fig", "FIG", "fig", "pear", "Zucchini"}));
  EXPECT_EQ(list.Objects(2), &list);

  list.SetDuplicates(dupError);
  // dupError throws when a string matches an item ignoring case.
  EXPECT_THROW(list.Add("PEAR"), EListError);
  list.SetCaseSensitive(true);  // re-sorts by bytes
  // Byte order puts capitals before lowercase letters.
  EXPECT_EQ(ItemsOf(list), (Lines{"Apple", "FIG", "Zucchini", "fig", "fig", "pear"}));
  // PEAR sorts after FIG and before Zucchini, at index 2.
  EXPECT_EQ(list.Add("PEAR"), 2);
}

TEST(PlatformStringList, SortIsStableAndCustomSortUsesIndices) {
  TStringList list;
  Fill(list, {"b", "B", "a", "c", "A"});
  // Objects 1 to 5 tag each string's original position.
  for (int i = 0; i < list.Count(); ++i) list.SetObjects(i, reinterpret_cast<TObject*>(i + 1));
  list.Sort();
  // The sort ignores case and keeps equal items in their old order, so a stays ahead of A.
  EXPECT_EQ(ItemsOf(list), (Lines{"a", "A", "b", "B", "c"}));
  // a started at index 2, so its tag is 3.
  EXPECT_EQ(list.Objects(0), reinterpret_cast<TObject*>(3));  // objects travel with strings
  // The comparer receives the list and two indices; subtracting i's first byte from j's sorts by
  // descending first byte, so c (99) comes before b (98) and B (66) before A (65).
  list.CustomSort([](TStringList* l, int i, int j) {
    return static_cast<int>(l->Strings(j)[0]) - static_cast<int>(l->Strings(i)[0]);
  });
  EXPECT_EQ(ItemsOf(list), (Lines{"c", "b", "a", "B", "A"}));
}

TEST(PlatformStringList, TextSplitsEveryLineEndAndWritesCrLf) {
  struct Case {
    std::string text;
    Lines lines;
  };
  // A trailing line end adds no empty item, but a lone line end gives one empty item; LF CR counts
  // as two line ends, and a NUL byte stays inside its string.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb\n\n", {"a", "", "b", ""}},
      {std::string("x\0y", 3), {std::string("x\0y", 3)}},
  };
  TStringList list;
  for (const Case& c : cases) {
    list.SetText(c.text);
    EXPECT_EQ(ItemsOf(list), c.lines) << c.text;
  }
  Fill(list, {"a", "", "b"});
  // Every item, the last one included, ends with CR LF.
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
}

TEST(PlatformStringList, CommaTextQuotesWhatNeedsItAndReadsItBack) {
  struct Case {
    Lines items;
    std::string text;
  };
  // Items with blanks, commas, quotes or control characters are quoted, with quotes doubled; an
  // empty item is written bare unless it is the only one, which needs quotes so it reads back as
  // an item.
  const Case cases[] = {
      {{"a", "b", "c"}, "a,b,c"},
      {{"two words", "x,y", "say \"hi\"", "", "tab\there"},
       "\"two words\",\"x,y\",\"say \"\"hi\"\"\",,\"tab\there\""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"a", ""}, "a,"},
      {{}, ""},
  };
  TStringList list;
  for (const Case& c : cases) {
    Fill(list, c.items);
    EXPECT_EQ(list.CommaText(), c.text);
    list.SetCommaText(c.text);
    EXPECT_EQ(ItemsOf(list), c.items) << c.text;
  }
  // Unquoted blanks separate items; blanks around items and delimiters are skipped; an open
  // quote runs to the end.
  list.SetCommaText("  a b , \"c d\"e ,  \"open, end");
  EXPECT_EQ(ItemsOf(list), (Lines{"a", "b", "c d", "e", "open, end"}));
}

TEST(PlatformStringList, DelimitedTextWithOwnDelimiterQuoteAndStrictMode) {
  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  Fill(list, {"a b", "it's", "c;d", "plain"});
  // Outside strict mode a blank also forces quoting; a quote inside an item is doubled, and a
  // delimiter inside one forces quoting.
  EXPECT_EQ(list.DelimitedText(), "'a b';'it''s';'c;d';plain");
  list.SetStrictDelimiter(true);
  // Strict mode quotes only for the delimiter or the quote character, and when reading it keeps
  // the blanks around items.
  EXPECT_EQ(list.DelimitedText(), "a b;'it''s';'c;d';plain");
  list.SetDelimitedText(" lead; trail ;;x y");
  EXPECT_EQ(ItemsOf(list), (Lines{" lead", " trail ", "", "x y"}));
}

TEST(PlatformStringList, NameValuePairs) {
  TStringList list;
  Fill(list, {"Width=10", "novalue", "Height=20=x", "=empty"});
  // Names is the text before the first =, and empty when there is none; Values matches names
  // ignoring case and returns everything after the first =.
  EXPECT_EQ(list.Names(0), "Width");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.ValueFromIndex(1), "");
  EXPECT_EQ(list.Values("HEIGHT"), "20=x");
  EXPECT_EQ(list.Values("missing"), "");
  // An empty name matches an item that starts with =.
  EXPECT_EQ(list.Values(""), "empty");
  list.SetValues("width", "11");
  list.SetValues("Depth", "5");
  // Setting an existing name rewrites that item in place, a new name is appended, and an empty
  // value deletes the item.
  list.SetValues("Height", "");
  EXPECT_EQ(ItemsOf(list), (Lines{"width=11", "novalue", "=empty", "Depth=5"}));
  EXPECT_EQ(list.IndexOfName("depth"), 3);
}

TEST(PlatformStringList, ChangeEventsAndUpdateBatches) {
  TStringList list;
  std::string events;
  // Each change fires OnChanging before it and OnChange after it, with the list as sender.
  list.OnChanging = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    events += '<';
  };
  list.OnChange = [&](TObject*) { events += '>'; };
  list.Add("a");
  list.SetObjects(0, nullptr);
  list.Clear();
  list.Clear();  // nothing to clear: no events
  // Add, SetObjects and the first Clear each produce one pair.
  EXPECT_EQ(events, "<><><>");

  events.clear();
  list.BeginUpdate();
  list.Add("x");
  list.BeginUpdate();
  list.Add("y");
  list.EndUpdate();
  // Inside a batch only the first change fires OnChanging, and OnChange waits for the outermost
  // EndUpdate.
  EXPECT_EQ(events, "<");
  list.Add("z");
  list.EndUpdate();
  EXPECT_EQ(events, "<>");

  events.clear();
  list.BeginUpdate();
  list.EndUpdate();
  list.SetCommaText("p,q,r");
  EXPECT_EQ(events, "<>");  // nothing changed in the empty batch; one pair for the text
}

TEST(PlatformStringList, AssignCopiesItemsObjectsAndSettings) {
  TStringList source;
  source.SetSorted(true);
  source.SetDuplicates(dupAccept);
  source.SetCaseSensitive(true);
  source.SetDelimiter('|');
  source.AddObject("b", &source);
  source.Add("a");
  source.Add("a");
  TStringList copy;
  copy.Add("old");
  // Assign replaces the old item and copies the items, objects and the sort, duplicate, case and
  // delimiter settings, keeping the sorted order a, a, b.
  copy.Assign(&source);
  EXPECT_EQ(ItemsOf(copy), (Lines{"a", "a", "b"}));
  EXPECT_EQ(copy.Objects(2), &source);
  EXPECT_TRUE(copy.Sorted() && copy.CaseSensitive() && copy.Duplicates() == dupAccept);
  EXPECT_EQ(copy.DelimitedText(), "a|a|b");
  // The copy constructor gives the same items.
  const TStringList constructed(copy);
  EXPECT_EQ(ItemsOf(constructed), ItemsOf(copy));

  class TNotStrings : public TPersistent {
  } other;
  // Assigning from a TPersistent that is not a string list throws EConvertError.
  EXPECT_THROW(copy.Assign(&other), EConvertError);
}

TEST(PlatformStringList, FilesAndStreamsHoldCrLfText) {
  const test_support::TScratchDir dir;
  const std::string path = dir.PathOf("list.txt");
  TStringList list;
  Fill(list, {"first", "", "third"});
  list.SaveToFile(path);
  TMemoryStream bytes;
  bytes.LoadFromFile(path);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Memory()), bytes.Size()),
            "first\r\n\r\nthird\r\n");

  TMemoryStream withMark;
  const std::string marked =
      "skip\xEF\xBB\xBF"
      "one\ntwo";
  withMark.WriteBuffer(marked.data(), static_cast<int64_t>(marked.size()));
  withMark.SetPosition(4);  // loading reads from the position
  list.LoadFromStream(withMark);
  // The LF between the words splits the text into two lines.
  EXPECT_EQ(ItemsOf(list), (Lines{"one", "two"}));

  list.LoadFromFile(path);
  EXPECT_EQ(ItemsOf(list), (Lines{"first", "", "third"}));
  std::remove(path.c_str());
  // Loading a removed file throws EFOpenError.
  EXPECT_THROW(list.LoadFromFile(path), EFOpenError);
}

}  // namespace
}  // namespace zeb
