// The text label, crosshair and date/time label settings, and the label's XML form.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/zebbase.h"
#include "tests/support/scratch.h"

namespace zeb {
namespace {

using test_support::TScratchFile;

// Writes the label into a scratch file, which Close finishes before it is read back as one string.
std::string Written(const TCustomTextLabel& Label, int Indent, std::string_view DataID = "L1") {
  TScratchFile file;
  TTextFile f(file.Path);
  f.Rewrite();
  Label.WriteToOpenXMLFile(f, false, DataID, Indent);
  f.Close();
  return file.Read();
}

// Reset opens the scratch file for reading, and the result is whether the read found and accepted
// a label with this id; the empty default id matches id="".
bool ReadBack(TCustomTextLabel& Label, std::string_view Text, std::string_view DataID = "") {
  TScratchFile file(Text);
  TTextFile f(file.Path);
  f.Reset();
  return Label.ReadFromOpenXMLFile(f, DataID);
}

void ExpectSameFields(const TCustomTextLabel& a, const TCustomTextLabel& b) {
  EXPECT_EQ(a.PosX(), b.PosX());
  EXPECT_EQ(a.PosY(), b.PosY());
  EXPECT_EQ(a.Layer(), b.Layer());
  EXPECT_EQ(a.ShadowDx(), b.ShadowDx());
  EXPECT_EQ(a.ShadowDy(), b.ShadowDy());
  EXPECT_EQ(a.ColorShadow(), b.ColorShadow());
  EXPECT_EQ(a.Alignment(), b.Alignment());
  EXPECT_EQ(a.VertAlignment(), b.VertAlignment());
  EXPECT_EQ(a.AttachDat(), b.AttachDat());
  EXPECT_EQ(a.ColorBkg(), b.ColorBkg());
  EXPECT_EQ(a.ColorBrd(), b.ColorBrd());
  EXPECT_EQ(a.Transparent(), b.Transparent());
  EXPECT_EQ(a.Caption(), b.Caption());
  EXPECT_EQ(a.Mode(), b.Mode());
  EXPECT_EQ(a.Visible(), b.Visible());
  EXPECT_EQ(a.Font().Name(), b.Font().Name());
  EXPECT_EQ(a.Font().Size(), b.Font().Size());
  EXPECT_EQ(a.Font().Color(), b.Font().Color());
  EXPECT_EQ(a.Font().Style(), b.Font().Style());
}

TEST(TextLabel, SettersFollowTheirRules) {
  TCustomTextLabel label;
  int changes = 0;
  label.OnChange = [&](TObject*) { ++changes; };
  // Tab and carriage return each become a space, while the newline is kept.
  label.SetTxtLblCaption("A\tB\nC\r");
  EXPECT_EQ(label.Caption(), "A B\nC ");
  // The default layer is 1 and 17 and 0 both leave it there, so of the three layer calls only 16
  // counts as a change: caption, layer 16 and PosX give 3.
  label.SetTxtLblLayer(17);
  label.SetTxtLblLayer(0);
  EXPECT_EQ(label.Layer(), 1);
  label.SetTxtLblLayer(16);
  EXPECT_EQ(label.Layer(), 16);
  label.SetTxtLblPosX(label.PosX());  // stored and announced even when equal
  EXPECT_EQ(changes, 3);
}

TEST(TextLabel, DefaultLabelIsWrittenInTheFileLayout) {
  const std::string text = Written(TCustomTextLabel(), 0);
  // With indent 0 the comment and tags start with one space and each field with three; the default
  // position 100, 10 appears in a padded exponent form.
  const std::vector<std::string> expected = {
      "",
      " <!-- TCustomTextLabel / ZEB Component Suite -->",
      " <custtextlbl sig=\"ZEBCSuite\" vers=\"1.0\" id=\"L1\">",
      "   <posxy x= 1.000E+0002 y= 1.000E+0001 />",
      "   <caption></caption>",
      "   <colors brd=$000000 bg=$C0C0C0 shdw=$808080 />",
      "   <shadowofs dx=0 dy=0 />",
      "   <layer val=1 />",
      "   <transparent val=0 />",
      "   <visible val=1 />",
      "   <alignment horiz=taCenter vert=vaBottom />",
      "   <attachmode val=tlamNone />",
      "   <font name=\"Tahoma\" size=8 color=$80000008 style=\"\" />",
      "   <style val=tlsimple />",
      " </custtextlbl>"};
  std::string joined;
  // Every line, including the last, ends in CR LF, and the output starts with an empty line.
  for (const std::string& line : expected) joined += line + "\r\n";
  EXPECT_EQ(text, joined);
}

TEST(TextLabel, EveryFieldRoundTrips) {
  TCustomTextLabel label;
  label.SetTxtLblPosX(123.456789012345);  // more digits than the 12-wide layout holds
  label.SetTxtLblPosY(-1e-300);
  label.SetTxtLblLayer(7);
  label.SetTxtLblShadowDx(-3);
  label.SetTxtLblShadowDy(4);
  label.SetTxtLblColorShadow(0x123456);
  label.SetTxtLblAlignment(taRightJustify);
  label.SetTxtLblVertAlignment(vaTop);
  label.SetTxtLblScreenPos(tlamBoth);
  label.SetTxtLblColorBkg(clBtnFace);  // a system colour keeps its eight digits
  label.SetTxtLblColorBrd(0xABCDEF);
  label.SetTxtLblTranspar(true);
  // XML special characters, quotes and a newline test that the caption is escaped on writing and
  // restored on reading.
  label.SetTxtLblCaption("a < b & \"c\" > d\nline 2");
  label.SetTxtLblMode(tlShadow);
  label.SetTxtLblVisible(false);
  TFont font;
  // The quotes in the font name must survive the quoted name attribute.
  font.SetName("Courier \"New\"");
  font.SetSize(14);
  font.SetColor(clRed);
  font.SetStyle({fsBold, fsStrikeOut});
  label.SetTxtLblFont(font);

  TCustomTextLabel read;
  int changes = 0;
  read.OnChange = [&](TObject*) { ++changes; };
  ASSERT_TRUE(ReadBack(read, Written(label, 4), "L1"));
  ExpectSameFields(read, label);
  // A successful read sets all fields but announces the change only once.
  EXPECT_EQ(changes, 1);
}

TEST(TextLabel, ReadingKeepsTheRulesOfTheSetters) {
  // The id is empty to match ReadBack's default, and the fields come out of order, several to a
  // line, with an unknown element among them.
  const std::string head = "<custtextlbl sig=\"ZEBCSuite\" vers=\"1.0\" id=\"\">\n";
  TCustomTextLabel label;
  label.SetTxtLblAlignment(taLeftJustify);
  ASSERT_TRUE(ReadBack(label, head + "<alignment horiz=TACENTER vert=vaTop />\n"
                                     "<layer val=17 /><shadowofs dx=99999999999 dy=-5 />\n"
                                     "<posxy x=1e999 y=2.5e1 />\n"
                                     "<colors brd=$ff00ff0000 bg=$00ff shdw=zz />\n"
                                     "<caption>A & B\tC</caption>\n"
                                     "<unknown val=1 /><transparent val=1.0 />\n"
                                     "</custtextlbl>\n"));
  EXPECT_EQ(label.Alignment(), taLeftJustify);  // names must match exactly
  EXPECT_EQ(label.VertAlignment(), vaTop);
  EXPECT_EQ(label.Layer(), 1);     // 17 is no layer
  EXPECT_EQ(label.ShadowDx(), 0);  // beyond the Integer range: ignored
  EXPECT_EQ(label.ShadowDy(), -5);
  EXPECT_EQ(label.PosX(), TCustomTextLabel::DefaultPosX);  // beyond the double range: ignored
  EXPECT_EQ(label.PosY(), 25);
  EXPECT_EQ(label.ColorBrd(), TCustomTextLabel::DefaultColorBrd);  // beyond 32 bits: ignored
  // A short hex value is accepted, while shdw=zz is no hex number and keeps the default.
  EXPECT_EQ(label.ColorBkg(), 0xFFu);
  EXPECT_EQ(label.ColorShadow(), TCustomTextLabel::DefaultColorShadow);
  EXPECT_EQ(label.Caption(), "A & B C");  // an unescaped caption reads as it stands
  // A value of 1.0 for a flag reads as true.
  EXPECT_TRUE(label.Transparent());
}

TEST(TextLabel, AFailedReadChangesNothing) {
  TCustomTextLabel label;
  label.SetTxtLblCaption("kept");
  int changes = 0;
  label.OnChange = [&](TObject*) { ++changes; };
  // A label cut before its closing tag, a different element and an empty file must all fail.
  std::string truncated = Written(TCustomTextLabel(), 2);
  truncated = truncated.substr(0, truncated.find("</custtextlbl>"));
  for (const std::string& text : {truncated, std::string("<other/>\n"), std::string()})
    EXPECT_FALSE(ReadBack(label, text));
  EXPECT_FALSE(ReadBack(label, Written(TCustomTextLabel(), 2, "L1"), "L2"));  // another id
  // Even a failed read that has seen fields must leave the label and OnChange untouched.
  EXPECT_EQ(label.Caption(), "kept");
  EXPECT_EQ(changes, 0);
}

TEST(CrossHair, LayerAndPositionRules) {
  TCrossHair crossHair;
  // A crosshair starts on layer 0, yet SetLayer clamps to 1 and 2: 5 becomes 2 and -1 becomes 1,
  // each announced.
  EXPECT_EQ(crossHair.Layer(), 0);
  EXPECT_EQ(crossHair.LineType(), psSolid);
  int changes = 0;
  crossHair.OnChange = [&](TObject*) { ++changes; };
  crossHair.SetLayer(5);
  EXPECT_EQ(crossHair.Layer(), 2);
  crossHair.SetLayer(-1);
  EXPECT_EQ(crossHair.Layer(), 1);
  crossHair.SetPos(0, 0);  // unchanged: no OnChange
  EXPECT_EQ(changes, 2);
  // SetPos announces here because y changes from 0 to 3, and SetPosX announces though 0 is
  // unchanged.
  crossHair.SetPos(0, 3);
  crossHair.SetPosX(0);  // the single setters always announce
  EXPECT_EQ(changes, 4);

  TCrossHair copy;
  // Assign copies the position and also the OnChange handler, so a change to the copy raises the
  // counter of the original.
  copy.Assign(&crossHair);
  EXPECT_EQ(copy.PosY(), 3);
  copy.SetColor(clRed);  // Assign copied OnChange as well
  EXPECT_EQ(changes, 5);
}

TEST(DTLabel, SomeSettersAnnounceOnlyChanges) {
  TDTLabel label;
  EXPECT_EQ(label.DateSeparator(), '.');
  EXPECT_EQ(label.YearLength(), ylYYYY);
  EXPECT_EQ(label.DateOrder(), doYYMMDD);
  EXPECT_EQ(label.DateForTime(), dtOnePerChart);
  int changes = 0;
  label.OnChange = [&](TObject*) { ++changes; };
  // Setting these four to their current defaults announces nothing.
  label.SetDateSeparator('.');
  label.SetTimeSeparator(':');
  label.SetYearLength(ylYYYY);
  label.SetDateForTime(dtOnePerChart);
  EXPECT_EQ(changes, 0);
  // Each of these three calls raises the count by one.
  label.SetTimeFormat(tfHHMMSS);
  label.SetDateOrder(doYYMMDD);
  label.SetMonthName(false);
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace zeb
