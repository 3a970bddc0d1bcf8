// The shared vocabulary of the suite: enumerations with their XML name tables, records,
// dynamic-array and callback types, the process-wide progress state of long numerical routines,
// the language tables, the error classes of the foundation, and the XML envelope that every
// class writing itself into an XML text file uses.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/exceptions.h"
#include "platform/graphics.h"
#include "platform/point.h"
#include "platform/stream.h"
#include "platform/textfile.h"
#include "platform/variant.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Enumerations of the numerical and data units

enum TDecPSep : uint8_t { dsSystem, dsDot, dsComma, dsBoth };
enum TDistMode : uint8_t { dmJaccard, dmManhattan, dmEuclid, dmEuclidSqr, dmDice, dmUserDef };
enum TOrientation : uint8_t { orVert, orHoriz };
enum TEdgeOp : uint8_t { eopMin, eopMax, eopSum, eopMean };
enum TAxis : uint8_t { atXAxis, atYAxis, atZAxis };
enum TDims : uint8_t { dimX, dimY, dimL, dimT };
enum TTriState : uint8_t { tsFalse, tsTrue, tsUndefined };
// Element kind of an untyped array: rnum and dnum are Doubles, snum a Single, inum and lnum
// 32-bit signed integers, Bool a Boolean, strg a string.
enum TVarKind : uint8_t { rnum, dnum, snum, inum, lnum, Bool, strg };
enum TCSVDelimiters : uint8_t { csvUnknown, csvBlank, csvSemicolon, csvComma, csvColon, csvTab };
enum TDegreeFormat : uint8_t { dfDeg, dfDegMin, dfDegMinSec, dfNumeric };
enum TLanguage : uint8_t { lgUnknown, lgEnglish, lgGerman, lgFrench, lgSpanish };

// ---------------------------------------------------------------------------------------------
// Enumerations of the visual controls and drawing

enum TBkgFill : uint8_t { bfSimple, bfStretch, bfTile };
enum TBoundingBox : uint8_t { bbNone, bbFrame, bbFaces };
enum TColorScheme : uint8_t { csBWG, csSystem };
enum TFigType : uint8_t { ftNoFigs, ftNum, ftTime, ftDateTime, ftUserText };
enum TScaleType : uint8_t { sctXB, sctXT, sctYL, sctYR };
enum TVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };
enum TShadowStyle : uint8_t { ssFlying, ssBox };
enum TFrameStyle : uint8_t { fsNone, fsSimple, fsLowered, fsRaised, fsEmbossed, fsEngraved };
enum TDirection : uint8_t { dirUpward, dirDownward, dirLeftward, dirRightward };
enum TCrossHMode : uint8_t { chOff, chHoriz, chVert, chBoth, chCrossBox, chBox };
enum TTxtLblAttachMode : uint8_t { tlamNone, tlamXOnly, tlamYOnly, tlamBoth };
enum TTxtLblMode : uint8_t { tlOff, tlsimple, tlBox, tlUnderline, tlShadow };
enum TZoomPanMode : uint8_t { zpmPan, zpmColZoomLeft, zpmColZoomRight };
enum TMouseBoxState : uint8_t { msNormal, msFirstCorner, msRectDraw, msFinished };
enum TMouseActMode : uint8_t {
  maNone,
  maPan,
  maPanHoriz,
  maPanVert,
  maPanGrid,
  maRubberBand,
  maZoom,
  maZoomWind,
  maZoomWindPos,
  maZoomDrag,
  maDragCrossH,
  maDragLabel,
  maRotate,
  maRotAndZoom,
  maRotXOnly,
  maRotZOnly,
  maSelectRect,
  maDrawMTrace,
  maZoomPanColors
};
enum TZoomState : uint8_t { zsNormal, zsDrawWin };

// ---------------------------------------------------------------------------------------------
// Enumerations of date and time display

enum TYearLength : uint8_t { ylNone, ylYY, ylYYYY };
enum TDateOrder : uint8_t { doMMDDYY, doDDMMYY, doYYMMDD };
enum TDateForTime : uint8_t { dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks };
enum TTimeFormat : uint8_t { tfHHMMSS, tfHHhMM, tfAMPM };

// ---------------------------------------------------------------------------------------------
// Records

struct TPointDouble {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TPointDouble&, const TPointDouble&) = default;
};

struct TRectDouble {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  TPointDouble TopLeft() const { return {Left, Top}; }
  TPointDouble BottomRight() const { return {Right, Bottom}; }
  void SetTopLeft(TPointDouble p) { Left = p.X, Top = p.Y; }
  void SetBottomRight(TPointDouble p) { Right = p.X, Bottom = p.Y; }
  friend bool operator==(const TRectDouble&, const TRectDouble&) = default;
};

struct TColoredPoint {
  double X = 0;
  double Y = 0;
  uint16_t Flag = 0;
  TColor Color = 0;
  friend bool operator==(const TColoredPoint&, const TColoredPoint&) = default;
};

// Column, row, layer and time slice of a cell of a four-dimensional array.
struct TCellPosition4D {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t L = 0;
  int32_t T = 0;
  friend bool operator==(const TCellPosition4D&, const TCellPosition4D&) = default;
};

using TQuad = std::array<TPoint, 4>;

// ---------------------------------------------------------------------------------------------
// Dynamic arrays (zero-based; the rows of a 2-D array are independent and may differ in length)

using TDoubleArray = std::vector<double>;
using TDouble2DArray = std::vector<TDoubleArray>;
using TDouble3DArray = std::vector<TDouble2DArray>;
using TDouble4DArray = std::vector<TDouble3DArray>;
using TSingleArray = std::vector<float>;
using TIntArray = std::vector<int32_t>;
using TInt2DArray = std::vector<TIntArray>;
using TInt3DArray = std::vector<TInt2DArray>;
using TInt4DArray = std::vector<TInt3DArray>;
using TBoolArray = std::vector<bool>;
using TBool2DArray = std::vector<TBoolArray>;
using TStrArray = std::vector<std::string>;
using TStr2DArray = std::vector<TStrArray>;
using TVariantArray = std::vector<TVariant>;
using TPDblArray = std::vector<TPointDouble>;
using TPIntArray = std::vector<TPoint>;
using TBytes = std::vector<uint8_t>;

// Fixed buffers, and a view of bytes owned elsewhere.
using TBuf4096 = std::array<uint8_t, 4096>;
using TBuf16K = std::array<uint8_t, 16384>;
using TDataBuffer = std::span<uint8_t>;

// ---------------------------------------------------------------------------------------------
// Callbacks and events. An empty std::function is an unassigned callback and is never called.

using TOnPercentDoneEvent = std::function<void(TObject* Sender, int PercentDone)>;
using TOnCheckAbortEvent = std::function<void(TObject* Sender, bool& Abort)>;
// Fired by a sorting container for every exchange of two elements, so that attached data can be
// exchanged in step; each container documents its ExchgWhat codes.
using TSortExchgEvent = std::function<void(TObject* Sender, uint8_t ExchgWhat, int index1,
                                           int index2, int first, int last)>;
using TZoomPanEvent = TNotifyEvent;
using TSelectRectEvent =
    std::function<void(TObject* Sender, int Layer, double LoX, double LoY, double HiX, double HiY)>;
using TOnRubberBandActionEvent = std::function<void(TObject* Sender, TPoint APoint)>;
using TFeedbackProc = std::function<void(TObject* Sender, double StateCnt, double PercentDone)>;
using FeedBackProcType = std::function<void(double StateCnt)>;

// ---------------------------------------------------------------------------------------------
// Progress state of long numerical routines (one per process). A routine that can be
// interrupted clears AbortMathProc when it starts, adds to ProcStat at every step of its main
// loop, calls MathFeedBackProc (if assigned) with the new count and stops, returning its failure
// result, as soon as AbortMathProc is true. ProcStat is zero when the library is loaded and is
// never reset by the routines. LastProcStat belongs to the application.

extern std::atomic<double> ProcStat;
extern double LastProcStat;
extern FeedBackProcType MathFeedBackProc;
extern std::atomic<bool> AbortMathProc;

// One step of a long routine's main loop: adds Steps to ProcStat, calls MathFeedBackProc (if
// assigned) with the new count and returns whether AbortMathProc asks the routine to stop.
bool AdvanceProcStat(double Steps = 1.0);

// ---------------------------------------------------------------------------------------------
// Name tables, indexed by the enumeration value. XML bodies spell enumeration values with them.

template <size_t N>
using TNameTable = std::array<std::string_view, N>;

inline constexpr TNameTable<3> xmlVerticalAlignment = {"vaTop", "vaCenter", "vaBottom"};
// Indexed by the host's horizontal text alignment (left, right, centre).
inline constexpr TNameTable<3> xmlAlignment = {"taLeftJustify", "taRightJustify", "taCenter"};
inline constexpr TNameTable<3> xmlBkgFill = {"bfSimple", "bfStretch", "bfTile"};
inline constexpr TNameTable<3> xmlBoundingBox = {"bbNone", "bbFrame", "bbFaces"};
inline constexpr TNameTable<2> xmlColorScheme = {"csBWG", "csSystem"};
inline constexpr TNameTable<5> xmlFigType = {"ftNoFigs", "ftNum", "ftTime", "ftDateTime",
                                             "ftUserText"};
inline constexpr TNameTable<4> xmlScaleType = {"sctXB", "sctXT", "sctYL", "sctYR"};
inline constexpr TNameTable<3> xmlYearLength = {"ylNone", "ylYY", "ylYYYY"};
inline constexpr TNameTable<3> xmlDateOrder = {"doMMDDYY", "doDDMMYY", "doYYMMDD"};
inline constexpr TNameTable<4> xmlDateForTime = {"dtNone", "dtOnePerChart", "dtOnePerDay",
                                                 "dtAllTicks"};
inline constexpr TNameTable<2> xmlShadowStyle = {"ssFlying", "ssBox"};
inline constexpr TNameTable<6> xmlFrameStyle = {"fsNone",   "fsSimple",   "fsLowered",
                                                "fsRaised", "fsEmbossed", "fsEngraved"};
inline constexpr TNameTable<3> xmlTimeFormat = {"tfHHMMSS", "tfHHhMM", "tfAMPM"};
inline constexpr TNameTable<4> xmlDirection = {"dirUpward", "dirDownward", "dirLeftward",
                                               "dirRightward"};
inline constexpr TNameTable<5> xmlLanguage = {"lgUnknown", "lgEnglish", "lgGerman", "lgFrench",
                                              "lgSpanish"};
inline constexpr TNameTable<7> xmlVarKind = {"rnum", "dnum", "snum", "inum",
                                             "lnum", "bool", "strg"};
inline constexpr TNameTable<4> xmlMouseBoxState = {"msNormal", "msFirstCorner", "msRectDraw",
                                                   "msFinished"};
inline constexpr TNameTable<19> xmlMouseActMode = {
    "maNone",       "maPan",        "maPanHoriz",   "maPanVert",      "maPanGrid",
    "maRubberBand", "maZoom",       "maZoomWind",   "maZoomWindPos",  "maZoomDrag",
    "maDragCrossH", "maDragLabel",  "maRotate",     "maRotAndZoom",   "maRotXOnly",
    "maRotZOnly",   "maSelectRect", "maDrawMTrace", "maZoomPanColors"};
inline constexpr TNameTable<2> xmlZoomState = {"zsNormal", "zsDrawWin"};
inline constexpr TNameTable<6> xmlCrossHMode = {"chOff",  "chHoriz",    "chVert",
                                                "chBoth", "chCrossBox", "chBox"};
inline constexpr TNameTable<5> xmlTxtLblMode = {"tlOff", "tlsimple", "tlBox", "tlUnderline",
                                                "tlShadow"};
inline constexpr TNameTable<4> xmlTxtLblAttachMode = {"tlamNone", "tlamXOnly", "tlamYOnly",
                                                      "tlamBoth"};
// Indexed by the host's font style (bold, italic, underline, strike-out).
inline constexpr TNameTable<4> xmlFontStyle = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

inline constexpr TNameTable<6> DistModeId = {"Jaccard coefficient", "Manhattan",
                                             "Euclidean",           "squared Euclidean",
                                             "Dice coefficient",    "user defined"};

inline constexpr std::array<char, 6> CSVDELIMITERS = {'\0', ' ', ';', ',', ':', '\t'};
inline constexpr TNameTable<6> CSVDELIMITERIDS = {"undefined", "blank", "semicolon",
                                                  "comma",     "colon", "tab"};

// The delimiter whose CSVDELIMITERS character is c; csvUnknown for any other character.
TCSVDelimiters ResolveCSVDelimiter(char c);

inline constexpr TNameTable<5> ISO639_2Char = {"??", "en", "de", "fr", "es"};
inline constexpr TNameTable<5> ISO639_3Char = {"???", "eng", "ger", "fre", "spa"};

// HTML 4 entity references of the Latin-1 characters 160..255: the entry of code c is
// HTMLLat1Entities[c - HTMLLat1First].
inline constexpr int HTMLLat1First = 160;
inline constexpr TNameTable<96> HTMLLat1Entities = {
    "&nbsp;",   "&iexcl;",  "&cent;",   "&pound;",  "&curren;", "&yen;",    "&brvbar;", "&sect;",
    "&uml;",    "&copy;",   "&ordf;",   "&laquo;",  "&not;",    "&shy;",    "&reg;",    "&macr;",
    "&deg;",    "&plusmn;", "&sup2;",   "&sup3;",   "&acute;",  "&micro;",  "&para;",   "&middot;",
    "&cedil;",  "&sup1;",   "&ordm;",   "&raquo;",  "&frac14;", "&frac12;", "&frac34;", "&iquest;",
    "&Agrave;", "&Aacute;", "&Acirc;",  "&Atilde;", "&Auml;",   "&Aring;",  "&AElig;",  "&Ccedil;",
    "&Egrave;", "&Eacute;", "&Ecirc;",  "&Euml;",   "&Igrave;", "&Iacute;", "&Icirc;",  "&Iuml;",
    "&ETH;",    "&Ntilde;", "&Ograve;", "&Oacute;", "&Ocirc;",  "&Otilde;", "&Ouml;",   "&times;",
    "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;",  "&Uuml;",   "&Yacute;", "&THORN;",  "&szlig;",
    "&agrave;", "&aacute;", "&acirc;",  "&atilde;", "&auml;",   "&aring;",  "&aelig;",  "&ccedil;",
    "&egrave;", "&eacute;", "&ecirc;",  "&euml;",   "&igrave;", "&iacute;", "&icirc;",  "&iuml;",
    "&eth;",    "&ntilde;", "&ograve;", "&oacute;", "&ocirc;",  "&otilde;", "&ouml;",   "&divide;",
    "&oslash;", "&ugrave;", "&uacute;", "&ucirc;",  "&uuml;",   "&yacute;", "&thorn;",  "&yuml;"};

// ---------------------------------------------------------------------------------------------
// Language tables, indexed by TLanguage first (UTF-8 text). The second index is zero-based:
// January, Monday and the number 0 are at index 0.

template <size_t N>
using TLanguageTable = std::array<TNameTable<N>, lgSpanish + 1>;

inline constexpr TLanguageTable<12> MonthShort = {{
    {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Jän", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
    {"jan", "fév", "mar", "avr", "mai", "juin", "jul", "aoû", "sep", "oct", "nov", "déc"},
    {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"},
}};

inline constexpr TLanguageTable<12> MonthLong = {{
    {"M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M10", "M11", "M12"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
    {"Jänner", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
     "November", "Dezember"},
    {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
     "octobre", "novembre", "décembre"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
     "octubre", "noviembre", "diciembre"},
}};

inline constexpr TLanguageTable<7> WeekDayShort = {{
    {"D01", "D02", "D03", "D04", "D05", "D06", "D07"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
    {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"},
    {"lun", "mar", "mer", "jeu", "ven", "sam", "dim"},
    {"lun", "mar", "mie", "jue", "vie", "sab", "dom"},
}};

inline constexpr TLanguageTable<7> WeekDayLong = {{
    {"D01", "D02", "D03", "D04", "D05", "D06", "D07"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
    {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"},
}};

inline constexpr TLanguageTable<13> NumWords = {{
    {"N00", "N01", "N02", "N03", "N04", "N05", "N06", "N07", "N08", "N09", "N10", "N11", "N12"},
    {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
     "eleven", "twelve"},
    {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn",
     "elf", "zwölf"},
    {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze",
     "douze"},
    {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez",
     "once", "doce"},
}};

// LanguageID[in][of]: the name of language `of`, written in language `in`.
inline constexpr TLanguageTable<5> LanguageID = {{
    {"???", "???", "???", "???", "???"},
    {"???", "English", "German", "French", "Spanish"},
    {"???", "englisch", "deutsch", "französisch", "spanisch"},
    {"???", "anglais", "allemand", "français", "espagnol"},
    {"???", "inglés", "alemán", "francés", "español"},
}};

// ---------------------------------------------------------------------------------------------
// Errors of the foundation. Every error class of the suite derives from EZEBError, so one
// handler catches them all (except the straight-line unit's, which derives from Exception).

class EZEBError : public Exception {
 public:
  using Exception::Exception;
};

class EZEBColArrayError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

class EZEBStringlError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

class EZEBDStructError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

class EZEBFileSysError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

class EZEBCpuIdError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

// The message of an error raised by a component: Component "Name": problem
std::string ComponentErrorMessage(std::string_view componentName, std::string_view problem);

// ---------------------------------------------------------------------------------------------
// The XML envelope. A class writes itself into an open text file as
//
//   <?xml version="1.0"?>                          (only when a header is asked for)
//                                                  (an empty line)
//   <!-- ClassName / Product -->
//   <tag sig="ZEBCSuite" vers="1.0" id="DataID">
//     <child>value</child>                         (one per line, two blanks further in)
//   </tag>
//
// every line but the empty one prefixed by Indent blanks. Values and the id are written with
// '<', '>', '&' and '"' escaped as entities; the reader hands them back unescaped.

inline constexpr std::string_view XMLSignature = "ZEBCSuite";
inline constexpr std::string_view ZEBProductName = "ZEB Component Suite";

void WriteXMLEnvelopeBegin(TTextFile& f, bool CreateHeader, std::string_view ClassName,
                           std::string_view Tag, std::string_view Version, std::string_view DataID,
                           int Indent = 0, std::string_view Product = ZEBProductName);
// The lines WriteXMLEnvelopeBegin writes, without line ends, for writers into other sinks (a
// stream takes each with WriteLnStream).
std::vector<std::string> XMLEnvelopeBeginLines(bool CreateHeader, std::string_view ClassName,
                                               std::string_view Tag, std::string_view Version,
                                               std::string_view DataID, int Indent = 0,
                                               std::string_view Product = ZEBProductName);
// One body line: Indent + 2 blanks, <Name>escaped value</Name>.
void WriteXMLChild(TTextFile& f, int Indent, std::string_view Name, std::string_view Value);
void WriteXMLEnvelopeEnd(TTextFile& f, std::string_view Tag, int Indent = 0);

// Receives one child element of an envelope body: its name, the raw text of its attributes
// (empty if it has none) and its unescaped value.
using TXMLChildHandler =
    std::function<void(std::string_view Name, std::string_view Attributes, std::string_view Value)>;

// Reads on from the position of f or Stream to the opening tag of the next envelope with the
// given tag (compared without regard to case) that carries the signature XMLSignature (case
// ignored) and an id that matches DataID (white space around either ignored, case ignored as by
// EqualAnsiStrings; an empty DataID takes the first envelope of the tag), passing over other
// tags and comments; the id is read with ScanForXMLAttrib (quotes optional) and unescaped.
// Returns the body: the text up to the closing tag "</tag>" (case ignored, white space allowed
// before its '>'), read whole however long. Nothing when no such envelope comes before the end
// of the input, when the input ends before the closing tag, or when Tag is empty.
// Where the reading stops: a stream just behind the closing tag, or back at its starting
// position when nothing is returned; a text file behind the closing tag, at the start of the
// next line when the closing tag ends its line.
std::optional<std::string> ReadXMLEnvelopeBody(TTextFile& f, std::string_view Tag,
                                               std::string_view DataID);
std::optional<std::string> ReadXMLEnvelopeBody(TStream& Stream, std::string_view Tag,
                                               std::string_view DataID);

// Hands the child elements of an envelope body to ApplyChild in order: the elements
// <name attributes>value</name> and <name attributes/>, however they are spread over lines
// (several on one line, or one spanning lines). Text between elements, comments, processing
// instructions and closing tags are passed over; a value ends at the next closing tag.
void ForEachXMLChild(std::string_view Body, const TXMLChildHandler& ApplyChild);

// ReadXMLEnvelopeBody, then the body's children to ApplyChild (if assigned). False, without
// calling ApplyChild, when there is no body: a truncated envelope is not applied in part.
bool ReadXMLEnvelope(TTextFile& f, std::string_view Tag, std::string_view DataID,
                     const TXMLChildHandler& ApplyChild);
bool ReadXMLEnvelope(TStream& Stream, std::string_view Tag, std::string_view DataID,
                     const TXMLChildHandler& ApplyChild);

// Values of envelope bodies.
std::string XMLEscape(std::string_view text);
std::string XMLUnescape(std::string_view text);
inline std::string_view XMLBoolStr(bool b) {
  return b ? "1" : "0";
}
// "1"/"0" (also "true"/"false", any case, white space around ignored); nullopt for anything else.
std::optional<bool> XMLStrToBool(std::string_view text);
// '$' and six upper-case hex digits of the 24-bit colour; a system colour or any other value
// with a non-zero high byte is written with all eight digits so that it reads back unchanged.
std::string XMLColorStr(TColor color);
// '$' and one to eight hex digits of either case (white space around ignored); else nullopt.
std::optional<TColor> XMLStrToColor(std::string_view text);
// Index of name in a name table, compared without regard to case (white space around ignored);
// -1 when the name is not in the table.
int XMLNameIndex(std::span<const std::string_view> table, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Text labels, crosshair and date/time label settings. The classes hold settings only; the
// controls that own them draw and repaint on OnChange. Assign copies every field, OnChange
// included, from an object of the same class.

// A positioned text label with frame, shadow and font, written to and read from the XML
// envelope with the tag "custtextlbl".
class TCustomTextLabel : public TNotifyingPersistent {
 public:
  static constexpr double DefaultPosX = 100, DefaultPosY = 10;
  static constexpr int MinLayer = 1, MaxLayer = 16;
  static constexpr TColor DefaultColorShadow = 0x808080, DefaultColorBkg = 0xC0C0C0,
                          DefaultColorBrd = 0x000000;

  TCustomTextLabel();
  ~TCustomTextLabel() override;

  double PosX() const { return FPosX; }
  void SetTxtLblPosX(double Value) { StoreAndAnnounce(FPosX, Value); }
  double PosY() const { return FPosY; }
  void SetTxtLblPosY(double Value) { StoreAndAnnounce(FPosY, Value); }
  int Layer() const { return FLayer; }
  // Layers 1..16; other values are ignored.
  void SetTxtLblLayer(int Value);
  int ShadowDx() const { return FXShadow; }
  void SetTxtLblShadowDx(int Value) { StoreAndAnnounce(FXShadow, Value); }
  int ShadowDy() const { return FYShadow; }
  void SetTxtLblShadowDy(int Value) { StoreAndAnnounce(FYShadow, Value); }
  TColor ColorShadow() const { return FColorShadow; }
  void SetTxtLblColorShadow(TColor Value) { StoreAndAnnounce(FColorShadow, Value); }
  TAlignment Alignment() const { return FAlignment; }
  void SetTxtLblAlignment(TAlignment Value) { StoreAndAnnounce(FAlignment, Value); }
  TVerticalAlignment VertAlignment() const { return FVertAlign; }
  void SetTxtLblVertAlignment(TVerticalAlignment Value) { StoreAndAnnounce(FVertAlign, Value); }
  TTxtLblAttachMode AttachDat() const { return FAttachDat; }
  void SetTxtLblScreenPos(TTxtLblAttachMode Value) { StoreAndAnnounce(FAttachDat, Value); }
  TColor ColorBkg() const { return FColorBkg; }
  void SetTxtLblColorBkg(TColor Value) { StoreAndAnnounce(FColorBkg, Value); }
  TColor ColorBrd() const { return FColorBrd; }
  void SetTxtLblColorBrd(TColor Value) { StoreAndAnnounce(FColorBrd, Value); }
  bool Transparent() const { return FTransPar; }
  void SetTxtLblTranspar(bool Value) { StoreAndAnnounce(FTransPar, Value); }
  // The label's own font; SetTxtLblFont copies the given one into it.
  const TFont& Font() const { return FFont; }
  void SetTxtLblFont(const TFont& Value);
  const std::string& Caption() const { return FCaption; }
  // Control characters other than the line feed become blanks, so a caption may hold lines.
  void SetTxtLblCaption(std::string_view Value);
  TTxtLblMode Mode() const { return FMode; }
  void SetTxtLblMode(TTxtLblMode Value) { StoreAndAnnounce(FMode, Value); }
  bool Visible() const { return FVisible; }
  void SetTxtLblVisible(bool Value) { StoreAndAnnounce(FVisible, Value); }

  void Assign(TPersistent* Source) override;

  // Writes the label into the open text file f: the envelope with class comment
  // "TCustomTextLabel", tag "custtextlbl" and version "1.0", every line indented by Indent
  // blanks (1..255; less than 1 gives 1), then the body lines
  //   <posxy x= 1.000E+0002 y= 1.000E+0001 />   positions in the 12-wide scientific layout when
  //                                              that reads back exactly, else the shortest
  //                                              text that does
  //   <caption>text</caption>                    '<', '>', '&', '"' escaped
  //   <colors brd=$000000 bg=$C0C0C0 shdw=$808080 />   (XMLColorStr: system colours keep
  //                                                     their eight digits)
  //   <shadowofs dx=0 dy=0 />
  //   <layer val=1 />
  //   <transparent val=0 />
  //   <visible val=1 />
  //   <alignment horiz=taCenter vert=vaBottom />
  //   <attachmode val=tlamNone />
  //   <font name="Tahoma" size=8 color=$80000008 style="fsBold fsItalic" />
  //   <style val=tlsimple />
  // each two blanks further in, and the closing tag.
  void WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, std::string_view DataID,
                          int Indent) const;
  // Reads the next label envelope with the id DataID (any id when empty) from the open text
  // file f. Element names are compared without regard to case and unknown ones are passed over;
  // enumeration names must match exactly. Values go through the setters' rules; a number that
  // cannot be read or does not fit leaves its field alone. Captions are unescaped (a caption
  // written without escapes reads as it stands). True, with one OnChange, when the whole
  // envelope was read; otherwise false and the label is unchanged.
  bool ReadFromOpenXMLFile(TTextFile& f, std::string_view DataID);

 private:
  // The name, size, color and style attributes of the font element.
  void ReadFont(std::string_view Attributes);

  double FPosX = DefaultPosX;
  double FPosY = DefaultPosY;
  int FLayer = MinLayer;
  int FXShadow = 0;
  int FYShadow = 0;
  TColor FColorShadow = DefaultColorShadow;
  TAlignment FAlignment = taCenter;
  TVerticalAlignment FVertAlign = vaBottom;
  TTxtLblAttachMode FAttachDat = tlamNone;
  TColor FColorBkg = DefaultColorBkg;
  TColor FColorBrd = DefaultColorBrd;
  bool FTransPar = false;
  TFont FFont;
  std::string FCaption;
  TTxtLblMode FMode = tlsimple;
  bool FVisible = true;
};

// The settings of a crosshair cursor; every field is zero after construction.
class TCrossHair : public TNotifyingPersistent {
 public:
  double PosX() const { return FPosX; }
  void SetPosX(double Value) { StoreAndAnnounce(FPosX, Value); }
  double PosY() const { return FPosY; }
  void SetPosY(double Value) { StoreAndAnnounce(FPosY, Value); }
  // Both coordinates; OnChange only when one of them changes.
  void SetPos(double XPos, double YPos);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { StoreAndAnnounce(FColor, Value); }
  TCrossHMode Mode() const { return FMode; }
  void SetMode(TCrossHMode Value) { StoreAndAnnounce(FMode, Value); }
  TPenStyle LineType() const { return FLineType; }
  void SetLineType(TPenStyle Value) { StoreAndAnnounce(FLineType, Value); }
  int LineWid() const { return FLineWid; }
  void SetLineWid(int Value) { StoreAndAnnounce(FLineWid, Value); }
  // 1 or 2: values below 1 store 1, values above 2 store 2.
  int Layer() const { return FLayer; }
  void SetLayer(int Value);

  void Assign(TPersistent* Source) override;

 private:
  double FPosX = 0;
  double FPosY = 0;
  TColor FColor = 0;
  TCrossHMode FMode = chOff;
  TPenStyle FLineType = psSolid;
  int FLineWid = 0;
  int FLayer = 0;
};

// The settings of date/time axis labels.
class TDTLabel : public TNotifyingPersistent {
 public:
  TTimeFormat TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(TTimeFormat Value) { StoreAndAnnounce(FTimeFormat, Value); }
  char DateSeparator() const { return FDateSeparator; }
  void SetDateSeparator(char Value) { StoreIfChanged(FDateSeparator, Value); }
  char TimeSeparator() const { return FTimeSeparator; }
  void SetTimeSeparator(char Value) { StoreIfChanged(FTimeSeparator, Value); }
  TYearLength YearLength() const { return FYearLength; }
  void SetYearLength(TYearLength Value) { StoreIfChanged(FYearLength, Value); }
  bool MonthName() const { return FMonthName; }
  void SetMonthName(bool Value) { StoreAndAnnounce(FMonthName, Value); }
  TDateOrder DateOrder() const { return FDateOrder; }
  void SetDateOrder(TDateOrder Value) { StoreAndAnnounce(FDateOrder, Value); }
  TDateForTime DateForTime() const { return FDateForTime; }
  void SetDateForTime(TDateForTime Value) { StoreIfChanged(FDateForTime, Value); }

  void Assign(TPersistent* Source) override;

 private:
  TTimeFormat FTimeFormat = tfHHMMSS;
  char FDateSeparator = '.';
  char FTimeSeparator = ':';
  TYearLength FYearLength = ylYYYY;
  bool FMonthName = false;
  TDateOrder FDateOrder = doYYMMDD;
  TDateForTime FDateForTime = dtOnePerChart;
};

// ---------------------------------------------------------------------------------------------
// Drawing helpers. Lines follow the canvas rule: a line leaves out its end point.

// The outline through (Left, Top), (Left, Bottom), (Right, Bottom), (Right, Top) and back, in the
// current pen.
void DrawRectangle(TCanvas& Canvas, int Left, int Top, int Right, int Bottom);
// A frame of FrameStyle (the top bit of the style byte ignored) on the rectangle: fsSimple the
// rectangle in ColFrame, the 3-D styles two nested outlines with light top-left and dark
// bottom-right edges (or the reverse). An unknown style draws nothing. The pen colour is left
// at the last colour drawn.
void DrawFrame(TCanvas& Canvas, uint8_t FrameStyle, int Left, int Top, int Right, int Bottom,
               TColor ColHighlight, TColor ColLight, TColor ColShadow, TColor ColDarkShadow,
               TColor ColFrame);
// One data-point mark of type MarkType centred on (x, y) in the pen colour: 0..51 the figures
// (points, pluses, crosses, squares, diamonds, circles, triangles, pins, stars), on the printer's
// canvas drawn as figures and elsewhere some as 7 x 7 pixel patterns; 200..209 the digits 0..9;
// every other type from 52 the character of that code (Windows-1252). The brush is restored.
void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t MarkType, int x, int y);
// A new square bitmap of side 2 Margin + 7 (Margin clamped to 0..255) in BkgColor with the mark
// in MarkColor at its centre; the caller owns it.
std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor MarkColor, TColor BkgColor,
                                            int Margin);
// Copies the bitmap onto the current printer page at (x, y), one pixel per printer pixel.
void PrintBitmap(const TBitmap& Bitmap, int x, int y);
// Sets the canvas font to Size points as the screen renders them: the height in pixels is
// Size times the screen's pixels per inch / 72 also on a printer canvas.
void SetCanvasFontSizeScaled(TCanvas& Canvas, int Size);
// Whether the installed font family (or alias) FontName is a TrueType or OpenType font; raises
// EZEBError when no such family is installed.
bool FontIsTrueType(std::string_view FontName);

}  // namespace zeb
