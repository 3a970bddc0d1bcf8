// The settings classes of the drawing side: text label (with its XML form), crosshair and
// date/time label.
#include <algorithm>
#include <cstdint>

#include "core/streams.h"
#include "core/stringl.h"
#include "core/zebbase.h"
#include "platform/ascii.h"

namespace zeb {

namespace {

// The same tag opens and closes the written envelope and is the one the reader looks for.
constexpr std::string_view kLabelTag = "custtextlbl";
constexpr int kMaxIndent = 255;

// Replaces every control character below 32 except the line feed with a blank, so "a\tb\r\nc"
// becomes "a b \nc". The unsigned cast keeps bytes 128..255, which are negative as a signed char,
// out of the test.
std::string CleanCaption(std::string_view Text) {
  std::string caption(Text);
  for (char& c : caption)
    if (static_cast<unsigned char>(c) < 32 && c != '\n') c = ' ';
  return caption;
}

// A position as the 12-wide scientific layout when that reads back as the same number, else as
// the shortest text that does.
std::string PositionText(double x) {
  // The padded layout is stripped before it is parsed, and the result must equal x exactly. A NaN
  // never equals itself, so it always takes the shortest form.
  const std::string scientific = ScientificText(x, 12);
  double back = 0;
  bool overflow = false;
  if (DecimalTextToDouble(StripXMLWhite(scientific), back, overflow) && back == x)
    return scientific;
  return ShortestNumberText(x, UpperNonFiniteWords);
}

// Joins the names of the set styles with single blanks, in table order, and gives "" when none is
// set. Table index i stands for style i, which is the mapping ReadFont reads back.
std::string FontStyleText(TFontStyles Style) {
  std::string text;
  for (size_t i = 0; i < xmlFontStyle.size(); ++i) {
    if (!Style.Contains(static_cast<TFontStyle>(i))) continue;
    if (!text.empty()) text += ' ';
    text += xmlFontStyle[i];
  }
  return text;
}

// The value of an attribute with the blanks in front of it skipped.
std::string_view AttributeValue(std::string_view Attributes, std::string_view Name,
                                std::string& Storage) {
  // The view points into Storage, so it stays valid only until Storage is assigned again by the
  // next call.
  Storage = ScanForXMLAttrib(Attributes, Name);
  std::string_view value = Storage;
  while (!value.empty() && IsXMLWhite(value.front())) value.remove_prefix(1);
  return value;
}

// Hexadecimal digits of either case after an optional '$', up to the first other character;
// nothing without a digit or beyond 32 bits.
std::optional<TColor> LeadingHexColor(std::string_view Text) {
  // "$1A2B3Cz" parses "1A2B3C" and stops at the 'z'.
  if (!Text.empty() && Text.front() == '$') Text.remove_prefix(1);
  size_t digits = 0;
  while (digits < Text.size() && IsAsciiHexDigit(Text[digits])) ++digits;
  if (digits == 0) return std::nullopt;
  return ParseIntegerToken<uint32_t>(Text.substr(0, digits), 16);
}

// An optional sign and decimal digits up to the first other character; nothing without a digit
// or beyond the Integer range.
std::optional<int> LeadingInteger(std::string_view Text) {
  // digitsFrom skips a sign, so "-" alone or "+x" yields nothing. "-12px" yields -12.
  size_t end = !Text.empty() && (Text.front() == '-' || Text.front() == '+') ? 1 : 0;
  const size_t digitsFrom = end;
  while (end < Text.size() && IsAsciiDigit(Text[end])) ++end;
  if (end == digitsFrom) return std::nullopt;
  return ParseIntegerToken<int32_t>(Text.substr(0, end));
}

// A whole decimal number (optional exponent) that fits a double.
std::optional<double> DecimalNumber(std::string_view Text) {
  double value = 0;
  bool overflow = false;
  // Text that fails to parse and text that overflows both give no value.
  if (!DecimalTextToDouble(StripXMLWhite(Text), value, overflow) || overflow) return std::nullopt;
  return value;
}

// The index of Name in Table, compared exactly.
template <size_t N>
std::optional<size_t> ExactNameIndex(const TNameTable<N>& Table, std::string_view Name) {
  // The comparison is case-sensitive, and the index found becomes the enumeration value.
  const auto it = std::find(Table.begin(), Table.end(), Name);
  if (it == Table.end()) return std::nullopt;
  return static_cast<size_t>(it - Table.begin());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomTextLabel

TCustomTextLabel::TCustomTextLabel() = default;
TCustomTextLabel::~TCustomTextLabel() = default;

void TCustomTextLabel::SetTxtLblLayer(int Value) {
  // A value outside MinLayer..MaxLayer is dropped without notice.
  if (Value >= MinLayer && Value <= MaxLayer) StoreAndAnnounce(FLayer, Value);
}
// Changed is announced even when the new font equals the old one.
void TCustomTextLabel::SetTxtLblFont(const TFont& Value) {
  FFont.Assign(const_cast<TFont*>(&Value));
  Changed();
}
void TCustomTextLabel::SetTxtLblCaption(std::string_view Value) {
  StoreAndAnnounce(FCaption, CleanCaption(Value));
}

// A source of another type goes to the base class. OnChange is copied too, and Changed is not
// called.
void TCustomTextLabel::Assign(TPersistent* Source) {
  auto* label = dynamic_cast<TCustomTextLabel*>(Source);
  if (label == nullptr) return TPersistent::Assign(Source);
  FPosX = label->FPosX;
  FPosY = label->FPosY;
  FLayer = label->FLayer;
  FXShadow = label->FXShadow;
  FYShadow = label->FYShadow;
  FColorShadow = label->FColorShadow;
  FAlignment = label->FAlignment;
  FVertAlign = label->FVertAlign;
  FAttachDat = label->FAttachDat;
  FColorBkg = label->FColorBkg;
  FColorBrd = label->FColorBrd;
  FTransPar = label->FTransPar;
  FFont.Assign(&label->FFont);
  FCaption = label->FCaption;
  FMode = label->FMode;
  FVisible = label->FVisible;
  OnChange = label->OnChange;
}

// The indent is held to 1..255, and the inner lines get two more blanks. Each enumeration is
// written as its table name, which the reader maps back through ExactNameIndex.
void TCustomTextLabel::WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, std::string_view DataID,
                                          int Indent) const {
  const int indent = std::clamp(Indent, 1, kMaxIndent);
  WriteXMLEnvelopeBegin(f, CreateHeader, "TCustomTextLabel", kLabelTag, "1.0", DataID, indent);
  const std::string in(static_cast<size_t>(indent) + 2, ' ');
  const auto line = [&](const std::string& text) { f.WriteLn(in + text); };
  line("<posxy x=" + PositionText(FPosX) + " y=" + PositionText(FPosY) + " />");
  line("<caption>" + XMLEscape(FCaption) + "</caption>");
  line("<colors brd=" + XMLColorStr(FColorBrd) + " bg=" + XMLColorStr(FColorBkg) +
       " shdw=" + XMLColorStr(FColorShadow) + " />");
  line("<shadowofs dx=" + std::to_string(FXShadow) + " dy=" + std::to_string(FYShadow) + " />");
  line("<layer val=" + std::to_string(FLayer) + " />");
  line("<transparent val=" + std::string(XMLBoolStr(FTransPar)) + " />");
  line("<visible val=" + std::string(XMLBoolStr(FVisible)) + " />");
  line("<alignment horiz=" + std::string(xmlAlignment[FAlignment]) +
       " vert=" + std::string(xmlVerticalAlignment[FVertAlign]) + " />");
  line("<attachmode val=" + std::string(xmlTxtLblAttachMode[FAttachDat]) + " />");
  line("<font name=\"" + XMLEscape(FFont.Name()) + "\" size=" + std::to_string(FFont.Size()) +
       " color=" + XMLColorStr(FFont.Color()) + " style=\"" + FontStyleText(FFont.Style()) +
       "\" />");
  line("<style val=" + std::string(xmlTxtLblMode[FMode]) + " />");
  WriteXMLEnvelopeEnd(f, kLabelTag, indent);
}

// The copy starts from the current state, so an element that is missing or malformed keeps the
// current value. Its OnChange is cleared so nothing is announced while it is filled.
bool TCustomTextLabel::ReadFromOpenXMLFile(TTextFile& f, std::string_view DataID) {
  // Everything is read into a copy and taken over only when the envelope was read whole.
  TCustomTextLabel read;
  read.Assign(this);
  read.OnChange = nullptr;
  std::string storage;
  const auto apply = [&](std::string_view Name, std::string_view Attributes,
                         std::string_view Value) {
    const auto attribute = [&](std::string_view AttrName) {
      return AttributeValue(Attributes, AttrName, storage);
    };
    // Element names match without regard to case, and unknown elements are ignored.
    const std::string name = AsciiLowerCase(Name);
    if (name == "posxy") {
      if (const auto x = DecimalNumber(attribute("x"))) read.FPosX = *x;
      if (const auto y = DecimalNumber(attribute("y"))) read.FPosY = *y;
    } else if (name == "colors") {
      if (const auto c = LeadingHexColor(attribute("brd"))) read.FColorBrd = *c;
      if (const auto c = LeadingHexColor(attribute("bg"))) read.FColorBkg = *c;
      if (const auto c = LeadingHexColor(attribute("shdw"))) read.FColorShadow = *c;
    } else if (name == "shadowofs") {
      if (const auto dx = LeadingInteger(attribute("dx"))) read.FXShadow = *dx;
      if (const auto dy = LeadingInteger(attribute("dy"))) read.FYShadow = *dy;
    } else if (name == "layer") {
      // A layer out of range is skipped by the same rule as SetTxtLblLayer.
      if (const auto layer = LeadingInteger(attribute("val")))
        if (*layer >= MinLayer && *layer <= MaxLayer) read.FLayer = *layer;
    } else if (name == "transparent") {
      // Compares an optional against 1.0, so a missing or malformed value, or any number other
      // than 1, gives false.
      read.FTransPar = DecimalNumber(attribute("val")) == 1.0;
    } else if (name == "visible") {
      read.FVisible = DecimalNumber(attribute("val")) == 1.0;
    } else if (name == "alignment") {
      if (const auto i = ExactNameIndex(xmlAlignment, attribute("horiz")))
        read.FAlignment = static_cast<TAlignment>(*i);
      if (const auto i = ExactNameIndex(xmlVerticalAlignment, attribute("vert")))
        read.FVertAlign = static_cast<TVerticalAlignment>(*i);
    } else if (name == "attachmode") {
      if (const auto i = ExactNameIndex(xmlTxtLblAttachMode, attribute("val")))
        read.FAttachDat = static_cast<TTxtLblAttachMode>(*i);
    } else if (name == "style") {
      if (const auto i = ExactNameIndex(xmlTxtLblMode, attribute("val")))
        read.FMode = static_cast<TTxtLblMode>(*i);
    } else if (name == "font") {
      // Uses the raw attribute text and changes only the copy's font.
      read.ReadFont(Attributes);
    } else if (name == "caption") {
      read.FCaption = CleanCaption(Value);
    }
  };
  // On a failed read, this label stays untouched and false is returned.
  if (!ReadXMLEnvelope(f, kLabelTag, DataID, apply)) return false;
  const TNotifyEvent onChange = OnChange;
  // Assign copies the copy's cleared OnChange, so the saved handler is put back before the single
  // Changed.
  Assign(&read);
  OnChange = onChange;
  Changed();
  return true;
}

void TCustomTextLabel::ReadFont(std::string_view Attributes) {
  std::string storage;
  // The name skips the blank stripping and is set only when it is non-empty.
  const std::string name = ScanForXMLAttrib(Attributes, "name");
  if (!name.empty()) FFont.SetName(XMLUnescape(name));
  if (const auto size = LeadingInteger(AttributeValue(Attributes, "size", storage)))
    if (*size > 0) FFont.SetSize(*size);
  if (const auto color = LeadingHexColor(AttributeValue(Attributes, "color", storage)))
    FFont.SetColor(*color);
  const std::string style = ScanForXMLAttrib(Attributes, "style");
  TFontStyles styles;
  // Splits on single blanks, so "a  b" gives "a", "" and "b". Empty and unknown pieces add
  // nothing, and the styles are replaced even when the attribute is missing.
  for (size_t from = 0; from < style.size();) {
    const size_t blank = std::min(style.find(' ', from), style.size());
    if (const auto i =
            ExactNameIndex(xmlFontStyle, std::string_view(style).substr(from, blank - from)))
      styles.Include(static_cast<TFontStyle>(*i));
    from = blank + 1;
  }
  FFont.SetStyle(styles);
}

// ---------------------------------------------------------------------------------------------
// TCrossHair

void TCrossHair::SetPos(double XPos, double YPos) {
  // Nothing is announced when both coordinates are unchanged. A NaN never compares equal, so a NaN
  // position always announces.
  if (XPos == FPosX && YPos == FPosY) return;
  FPosX = XPos;
  FPosY = YPos;
  Changed();
}
void TCrossHair::SetLayer(int Value) {
  // The layer is clamped to 1..2, so 5 becomes 2 and 0 becomes 1.
  StoreAndAnnounce(FLayer, std::clamp(Value, 1, 2));
}

void TCrossHair::Assign(TPersistent* Source) {
  auto* crossHair = dynamic_cast<TCrossHair*>(Source);
  // A source of another type goes to the base class. OnChange is copied, and Changed is not
  // called.
  if (crossHair == nullptr) return TPersistent::Assign(Source);
  FPosX = crossHair->FPosX;
  FPosY = crossHair->FPosY;
  FColor = crossHair->FColor;
  FMode = crossHair->FMode;
  FLineType = crossHair->FLineType;
  FLineWid = crossHair->FLineWid;
  FLayer = crossHair->FLayer;
  OnChange = crossHair->OnChange;
}

// ---------------------------------------------------------------------------------------------
// TDTLabel

void TDTLabel::Assign(TPersistent* Source) {
  auto* label = dynamic_cast<TDTLabel*>(Source);
  // A source of another type goes to the base class. OnChange is copied, and Changed is not
  // called.
  if (label == nullptr) return TPersistent::Assign(Source);
  FTimeFormat = label->FTimeFormat;
  FDateSeparator = label->FDateSeparator;
  FTimeSeparator = label->FTimeSeparator;
  FYearLength = label->FYearLength;
  FMonthName = label->FMonthName;
  FDateOrder = label->FDateOrder;
  FDateForTime = label->FDateForTime;
  OnChange = label->OnChange;
}

}  // namespace zeb
