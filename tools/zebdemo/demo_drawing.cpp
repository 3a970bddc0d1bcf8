/*
 * Draws a demonstration page onto one bitmap, saves it as a PNG and prints the same bitmap to a
 * PDF. DemoDrawing first reads the title label from labels.xml and then passes the page's single
 * canvas to the Draw helpers, top to bottom, at rows 60, 130 and 272. Each helper changes font,
 * pen or brush state on that shared canvas. DrawFrames, DrawMarks and DrawTextSamples set the
 * brush style back to solid before they return.
 */
#include <string>

#include "core/zebbase.h"
#include "platform/graphics.h"
#include "platform/textfile.h"
#include "sections.h"

namespace zebdemo {

namespace {

constexpr int kPageWidth = 720, kPageHeight = 470;

// The title label of data/labels.xml, drawn as a shadowed box with its caption.
void DrawTitle(zeb::TCanvas& canvas, const zeb::TCustomTextLabel& label) {
  // Positions are truncated to whole pixels. The box pads the measured caption by 6 px on each
  // side horizontally and 4 px vertically.
  const int x = static_cast<int>(label.PosX()), y = static_cast<int>(label.PosY());
  // The label's font is reached through a const accessor, so the const_cast is needed to pass its
  // address to Assign.
  canvas.Font().Assign(const_cast<zeb::TFont*>(&label.Font()));
  const zeb::TSize size = canvas.TextExtent(label.Caption());
  const zeb::TRect box{x - 6, y - 4, x + size.cx + 6, y + size.cy + 4};
  canvas.Brush().SetColor(label.ColorShadow());
  // The shadow is the box shifted by ShadowDx/ShadowDy. It is filled first, so the bordered box
  // and the caption are painted over it.
  canvas.FillRect({box.Left + label.ShadowDx(), box.Top + label.ShadowDy(),
                   box.Right + label.ShadowDx(), box.Bottom + label.ShadowDy()});
  canvas.Brush().SetColor(label.ColorBkg());
  canvas.Pen().SetColor(label.ColorBrd());
  canvas.Rectangle(box);
  canvas.TextOut(x, y, label.Caption());
}

void DrawFrames(zeb::TCanvas& canvas, int top) {
  const char* names[] = {"fsNone", "fsSimple", "fsLowered", "fsRaised", "fsEmbossed", "fsEngraved"};
  canvas.Font().SetName("Tahoma");
  canvas.Font().SetSize(8);
  canvas.Font().SetStyle({});
  canvas.Font().SetColor(zeb::clBlack);
  // A clear brush draws the style names without a background over the frame interiors.
  canvas.Brush().SetStyle(zeb::bsClear);
  for (int style = 0; style < 6; ++style) {
    // Frames are 100 px wide at a 115 px step, so style 5 spans x 595..695 inside the 720 px page.
    const int left = 20 + style * 115;
    zeb::DrawFrame(canvas, static_cast<uint8_t>(style), left, top, left + 100, top + 40,
                   zeb::clWhite, zeb::clSilver, zeb::clGray, zeb::clBlack, zeb::clNavy);
    canvas.TextOut(left + 8, top + 14, names[style]);
  }
  canvas.Brush().SetStyle(zeb::bsSolid);
}

// Marks 0..51 and a few character marks, in rows of 18.
void DrawMarks(zeb::TCanvas& canvas, int top) {
  const uint8_t characters[] = {200, 203, 209, 65, 66, 0x80};
  for (int type = 0; type < 52 + 6; ++type) {
    // After marks 0..51 come the six character marks from the list above.
    const uint8_t mark = type < 52 ? static_cast<uint8_t>(type) : characters[type - 52];
    // Marks sit 18 to a row, 38 px apart, with rows 34 px apart. Type 57 lands in column 3, row 3,
    // at x = 144 and y = top + 102.
    const int x = 30 + (type % 18) * 38, y = top + (type / 18) * 34;
    canvas.Pen().SetColor(type % 3 == 0   ? zeb::clMaroon
                          : type % 3 == 1 ? zeb::clGreen
                                          : zeb::clBlue);
    zeb::DrawMarkOnCanvas(canvas, mark, x, y);
    canvas.Font().SetColor(zeb::clGray);
    canvas.Brush().SetStyle(zeb::bsClear);
    canvas.TextOut(x + 8, y + 4, std::to_string(mark));
    canvas.Brush().SetStyle(zeb::bsSolid);
  }
}

// Samples of the four font families the suite maps, at three sizes, and a rotated line.
void DrawTextSamples(zeb::TCanvas& canvas, int top) {
  const char* families[] = {"Arial", "Times New Roman", "Courier New", "Tahoma"};
  canvas.Font().SetColor(zeb::clBlack);
  canvas.Brush().SetColor(zeb::clWhite);
  int y = top;
  for (const char* family : families) {
    canvas.Font().SetName(family);
    int x = 20;
    for (const int size : {8, 11, 16}) {
      canvas.Font().SetSize(size);
      const std::string text = std::string(family) + " " + std::to_string(size) + " pt";
      canvas.TextOut(x, y, text);
      // Each sample starts 24 px after the measured width of the previous one, so the three sizes
      // share one line without overlapping.
      x += canvas.TextWidth(text) + 24;
    }
    // The line advance uses the height of "Ag" at the last size set, 16 pt, plus 4 px.
    y += canvas.TextHeight("Ag") + 4;
  }
  canvas.Font().SetName("Arial");
  canvas.Font().SetSize(10);
  // The orientation is set back to 0 right after the one rotated line, so any later text on the
  // canvas is horizontal again.
  canvas.Font().SetOrientation(900);
  canvas.Brush().SetStyle(zeb::bsClear);
  canvas.TextOut(kPageWidth - 30, kPageHeight - 20, "rotated 90\xC2\xB0");
  canvas.Font().SetOrientation(0);
  canvas.Brush().SetStyle(zeb::bsSolid);
}

}  // namespace

void DemoDrawing(Report& report) {
  report.BeginSection("Drawing");
  report.Paragraph(
      "The platform's canvas with the host's pixel rules: the six frame styles, the 52 data-point "
      "marks and some character marks, text in the mapped font families, and a title label read "
      "from its XML file (data/labels.xml). The page is also printed to a PDF at 300 dpi.");
  zeb::TCustomTextLabel title;
  zeb::TTextFile file((report.DataDir() / "labels.xml").string());
  // Reset opens the file before ReadFromOpenXMLFile reads from it. If no title label is read, the
  // page is drawn without one.
  file.Reset();
  const bool read = title.ReadFromOpenXMLFile(file, "title");
  file.Close();

  zeb::TBitmap page(kPageWidth, kPageHeight);
  zeb::TCanvas& canvas = page.Canvas();
  if (read) DrawTitle(canvas, title);
  DrawFrames(canvas, 60);
  DrawMarks(canvas, 130);
  DrawTextSamples(canvas, 272);
  page.SaveToFile((report.OutDir() / "drawing.png").string());
  report.Image("drawing.png", "frames, marks and text drawn by the canvas");

  zeb::TPrinter& printer = zeb::Printer();
  printer.SetOutputFileName((report.OutDir() / "drawing.pdf").string());
  printer.BeginDoc();
  // Scaling by 3 with nearest sampling turns each pixel into a hard 3×3 block. The page covers
  // 2160×1410 printer units, offset by 100.
  printer.Canvas().StretchDraw({100, 100, 100 + 3 * kPageWidth, 100 + 3 * kPageHeight}, page,
                               zeb::sqNearest);
  printer.EndDoc();
  report.Paragraph("The same page printed: drawing.pdf (A4, 300 dpi).");
  report.Summary(std::string("drawing: 6 frame styles, 58 marks, 4 font families") +
                 (read ? ", title label read from XML" : "") + ", page printed to PDF");
}

}  // namespace zebdemo
