// Lists of strings with an associated object pointer each: the abstract TStrings, which holds
// every algorithm that needs only indexed access (text with line breaks, delimited and comma
// text, name=value pairs, files and streams), and TStringList, the list stored in memory with
// optional sorting, duplicate control and change events.
//
// Indices are 0-based; an index outside the list raises EListError "List index out of bounds
// (i)". Comparisons are by bytes; the case-insensitive ones fold ASCII letters only. The object
// pointers are not owned.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/exceptions.h"

namespace zeb {

class TStream;

enum TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
 public:
  virtual int Count() const = 0;

  const std::string& Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const std::string& S) { Put(Index, S); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

  // Add returns the index the string got (its sorted place in a sorted list).
  int Add(const std::string& S) { return AddObject(S, nullptr); }
  virtual int AddObject(const std::string& S, TObject* AObject);
  void Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }
  virtual void InsertObject(int Index, const std::string& S, TObject* AObject) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int Index1, int Index2);
  // Moves the item at CurIndex so that it ends up at NewIndex.
  virtual void Move(int CurIndex, int NewIndex);
  void AddStrings(const TStrings& Strings);

  // The first index of S (compared by CompareStrings) or -1.
  virtual int IndexOf(const std::string& S) const;
  int IndexOfObject(const TObject* AObject) const;

  // Every string followed by CR LF. SetText splits at CR LF, LF and lone CR; a line break at
  // the very end does not add an empty line. (The setters take their text by value, so a
  // string of this very list may be passed.)
  std::string Text() const;
  void SetText(std::string Value);

  // Delimited text: the strings joined by Delimiter. A string is written between QuoteChar
  // characters (doubling the quote characters inside) when it contains the delimiter or the
  // quote character, or, unless StrictDelimiter, a blank or control character; a list of one
  // empty string is written as two quote characters. SetDelimitedText reads that form back:
  // unless StrictDelimiter, blanks and control characters also separate unquoted strings and
  // are skipped around them; a delimiter at the very end adds an empty string.
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char Value) { FQuoteChar = Value; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
  std::string DelimitedText() const;
  void SetDelimitedText(std::string Value);
  // Delimited text with ',' and '"', not strict, whatever the list's own settings.
  std::string CommaText() const;
  void SetCommaText(std::string Value);

  // Name=value pairs. Names(i) is the part before the first separator ("" if there is none);
  // Values(name) is the value of the first string with that name ("" if none); SetValues with an
  // empty value deletes the pair, otherwise replaces or adds it.
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }
  std::string Names(int Index) const;
  std::string ValueFromIndex(int Index) const;
  int IndexOfName(const std::string& Name) const;
  std::string Values(const std::string& Name) const;
  void SetValues(const std::string& Name, const std::string& Value);

  // Streams and files hold the text as Text() writes it. Loading reads from the stream's
  // position to its end and drops a leading UTF-8 byte order mark.
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

  // Between the outermost BeginUpdate and EndUpdate the change events are held back (see
  // TStringList).
  void BeginUpdate();
  void EndUpdate();

  // Copies the strings, objects and text settings of another TStrings.
  void Assign(TPersistent* Source) override;

 protected:
  virtual const std::string& Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int Index) const = 0;
  virtual void PutObject(int Index, TObject* AObject) = 0;
  // Negative, zero or positive as S1 sorts before, with or after S2. The base compares
  // ignoring ASCII case.
  virtual int CompareStrings(const std::string& S1, const std::string& S2) const;
  // Told when the outermost update starts (true) and ends (false).
  virtual void SetUpdateState(bool Updating);
  int UpdateCount() const { return FUpdateCount; }

  // EListError "List index out of bounds (i)" unless 0 <= Index < Limit.
  static void CheckIndex(int Index, int Limit);
  // Runs change inside BeginUpdate/EndUpdate, so that it fires the change events once.
  template <class Change>
  void BatchUpdate(Change&& change);

 private:
  std::string JoinDelimited(char Delim, char Quote, bool Strict) const;
  void SplitDelimited(const std::string& Value, char Delim, char Quote, bool Strict);

  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
  bool FStrictDelimiter = false;
  int FUpdateCount = 0;
};

class TStringList;
// Negative, zero or positive as the item at Index1 sorts before, with or after that at Index2.
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
 public:
  TStringList() = default;
  // Copies as Assign does; the events are not copied.
  TStringList(const TStringList& Other);
  TStringList& operator=(const TStringList& Other);

  int Count() const override { return static_cast<int>(FItems.size()); }

  // A sorted list keeps its strings in order (CompareStrings): AddObject inserts in place after
  // any equal strings, and Insert, SetStrings, Exchange, Move and CustomSort raise EListError.
  // Duplicates decides what adding a string that is already present does: dupIgnore returns the
  // existing index, dupAccept adds it, dupError raises EListError.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  int AddObject(const std::string& S, TObject* AObject) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const std::string& S) const override;

  // Binary search in a sorted list: true if S is present, Index = its first position, or the
  // position where it would be inserted. An unsorted list is searched linearly (Index = Count
  // when S is absent).
  bool Find(const std::string& S, int& Index) const;
  // Stable sorts: equal strings keep their relative order.
  void Sort();
  void CustomSort(const TStringListSortCompare& Compare);

  // OnChanging fires before and OnChange after every change of the list. Inside
  // BeginUpdate/EndUpdate, OnChanging fires once before the first change and OnChange once at
  // the final EndUpdate, and neither fires if nothing changed.
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  void Assign(TPersistent* Source) override;

 protected:
  const std::string& Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  int CompareStrings(const std::string& S1, const std::string& S2) const override;
  void SetUpdateState(bool Updating) override;

  void Changing();
  void Changed();

 private:
  struct Item {
    std::string String;
    TObject* Object = nullptr;
  };

  void CheckUnsorted() const;
  void InsertItem(int Index, const std::string& S, TObject* AObject);
  // The first position whose string does not sort before S (upper: after S).
  int LowerBound(const std::string& S) const;
  int UpperBound(const std::string& S) const;
  void SortItems();

  std::vector<Item> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = dupIgnore;
  bool FChangingFired = false;  // within an update: OnChanging has fired
};

}  // namespace zeb
