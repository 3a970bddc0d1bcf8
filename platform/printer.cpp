// The printer: pages drawn into a 32-bit bitmap one at a time, written at EndDoc as one PDF of
// image pages or as one PNG file per page.
//
// Memory: only the page being drawn is held as pixels (2480 x 3508 x 4 bytes, about 35 MB). A
// finished page is kept as its RGB rows deflated by zlib, which is the very stream a PDF image
// with /FlateDecode holds (a blank page takes about 25 kB); PNG output inflates the finished
// pages one at a time into a second page bitmap.
#include <zlib.h>

#include <array>
#include <string>
#include <vector>

#include "platform/detail/fonts.h"
#include "platform/detail/picture_files.h"
#include "platform/exceptions.h"
#include "platform/graphics.h"
#include "platform/stream.h"

namespace zeb {

struct TPrinterPages {
  TBitmap32 Current;
  std::vector<std::vector<uint8_t>> Finished;
};

namespace {

// A4 in PDF points (1/72 inch).
constexpr int kPageWidthPoints = 595;
constexpr int kPageHeightPoints = 842;
constexpr size_t kZlibChunk = size_t{1} << 16;

TBitmap32 BlankPage() {
  return TBitmap32(TPrinter::PageWidthPixels, TPrinter::PageHeightPixels, clWhite);
}

// Ends a zlib stream whatever way the function that started it is left.
template <int (*End)(z_streamp)>
struct TZlibStream : z_stream {
  TZlibStream() : z_stream{} {}
  ~TZlibStream() { End(this); }
};

// The page's RGB rows, top to bottom, deflated.
std::vector<uint8_t> DeflatePage(const TBitmap32& Page) {
  TZlibStream<deflateEnd> stream;
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw EOutOfMemory("Printer: cannot start compressing a page");
  }
  std::vector<uint8_t> row(3 * static_cast<size_t>(Page.Width()));
  std::vector<uint8_t> out;
  std::array<uint8_t, kZlibChunk> chunk;
  for (int y = 0; y < Page.Height(); ++y) {
    Page.RGBRow(y, row.data());
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    const int flush = y + 1 == Page.Height() ? Z_FINISH : Z_NO_FLUSH;
    do {
      stream.next_out = chunk.data();
      stream.avail_out = static_cast<uInt>(chunk.size());
      deflate(&stream, flush);
      out.insert(out.end(), chunk.data(), stream.next_out);
    } while (stream.avail_out == 0);
  }
  return out;
}

// The inverse of DeflatePage into Page (of the page's size).
void InflatePage(const std::vector<uint8_t>& Deflated, TBitmap32& Page) {
  TZlibStream<inflateEnd> stream;
  if (inflateInit(&stream) != Z_OK) throw EOutOfMemory("Printer: cannot expand a page");
  stream.next_in = const_cast<Bytef*>(Deflated.data());
  stream.avail_in = static_cast<uInt>(Deflated.size());
  std::vector<uint8_t> row(3 * static_cast<size_t>(Page.Width()));
  for (int y = 0; y < Page.Height(); ++y) {
    stream.next_out = row.data();
    stream.avail_out = static_cast<uInt>(row.size());
    const int status = inflate(&stream, Z_SYNC_FLUSH);
    if (stream.avail_out != 0 || (status != Z_OK && status != Z_STREAM_END)) {
      throw EInOutError("Printer: a stored page is damaged");
    }
    for (int x = 0; x < Page.Width(); ++x) {
      const uint8_t* p = row.data() + 3 * static_cast<size_t>(x);
      Page.SetPixel(x, y, p[0] | p[1] << 8 | p[2] << 16);
    }
  }
}

// "out.png" -> "out3.png": the page number before the extension.
std::string PageFileName(const std::string& Pattern, int Page) {
  const size_t cut = detail::ExtensionStart(Pattern);
  return Pattern.substr(0, cut) + std::to_string(Page) + Pattern.substr(cut);
}

// A PDF text string: UTF-16BE with a byte order mark, in hexadecimal; the text is decoded as the
// canvas decodes it (bytes outside UTF-8 as Windows-1252).
std::string PdfTextString(std::string_view Text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 15];
  };
  for (const char32_t point : detail::DecodeText(Text)) {
    if (point < 0x10000) {
      unit(point);
    } else {
      unit(0xD800 + ((point - 0x10000) >> 10));
      unit(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
  }
  return out + ">";
}

// Writes a PDF object by object, keeping each object's offset for the cross-reference table.
class TPdfWriter {
 public:
  TPdfWriter(const std::string& FileName, int ObjectCount)
      : FFile(FileName, fmCreate), FOffsets(static_cast<size_t>(ObjectCount) + 1, 0) {
    // The comment of high bytes marks the file as binary for programs that guess.
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  }

  void Object(int Number, const std::string& Body) {
    Begin(Number);
    Put(Body + "\nendobj\n");
  }

  void StreamObject(int Number, const std::string& Dictionary, const uint8_t* Data, size_t Size) {
    Begin(Number);
    const std::string entries = Dictionary.empty() ? "" : Dictionary + " ";
    Put("<< " + entries + "/Length " + std::to_string(Size) + " >>\nstream\n");
    Put(Data, Size);
    Put("\nendstream\nendobj\n");
  }

  // The cross-reference table and the trailer; every object must have been written.
  void Finish(int Root, int Info) {
    const uint64_t xref = FWritten;
    std::string table = "xref\n0 " + std::to_string(FOffsets.size()) + "\n0000000000 65535 f \n";
    for (size_t n = 1; n < FOffsets.size(); ++n) {
      std::string offset = std::to_string(FOffsets[n]);
      table += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
    }
    Put(table);
    Put("trailer\n<< /Size " + std::to_string(FOffsets.size()) + " /Root " + Reference(Root) +
        " /Info " + Reference(Info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  }

  static std::string Reference(int Number) { return std::to_string(Number) + " 0 R"; }

 private:
  void Begin(int Number) {
    FOffsets[static_cast<size_t>(Number)] = FWritten;
    Put(std::to_string(Number) + " 0 obj\n");
  }

  void Put(const std::string& Text) {
    Put(reinterpret_cast<const uint8_t*>(Text.data()), Text.size());
  }

  void Put(const uint8_t* Data, size_t Size) {
    FFile.WriteBuffer(Data, static_cast<int64_t>(Size));
    FWritten += Size;
  }

  TFileStream FFile;
  std::vector<uint64_t> FOffsets;
  uint64_t FWritten = 0;
};

// One PDF: objects 1 (catalogue), 2 (page tree), 3 (document information), then per page its
// page object, content stream and image, each image scaled to the whole A4 page.
void WritePdf(const std::string& FileName, const std::string& Title,
              const std::vector<const std::vector<uint8_t>*>& Pages) {
  const int pageCount = static_cast<int>(Pages.size());
  auto pageObject = [](int Index) { return 4 + 3 * Index; };
  TPdfWriter pdf(FileName, pageObject(pageCount) - 1);
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += (i ? " " : "") + TPdfWriter::Reference(pageObject(i));
  pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  pdf.Object(3, "<< /Title " + PdfTextString(Title) + " /Producer (zeb) >>");
  const std::string mediaBox =
      "[0 0 " + std::to_string(kPageWidthPoints) + " " + std::to_string(kPageHeightPoints) + "]";
  const std::string drawImage = "q " + std::to_string(kPageWidthPoints) + " 0 0 " +
                                std::to_string(kPageHeightPoints) + " 0 0 cm /Im0 Do Q";
  const std::string imageDictionary =
      "/Type /XObject /Subtype /Image /Width " + std::to_string(TPrinter::PageWidthPixels) +
      " /Height " + std::to_string(TPrinter::PageHeightPixels) +
      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
  for (int i = 0; i < pageCount; ++i) {
    const int page = pageObject(i);
    pdf.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                         " /Resources << /XObject << /Im0 " + TPdfWriter::Reference(page + 2) +
                         " >> >> /Contents " + TPdfWriter::Reference(page + 1) + " >>");
    pdf.StreamObject(page + 1, "", reinterpret_cast<const uint8_t*>(drawImage.data()),
                     drawImage.size());
    const std::vector<uint8_t>& image = *Pages[static_cast<size_t>(i)];
    pdf.StreamObject(page + 2, imageDictionary, image.data(), image.size());
  }
  pdf.Finish(1, 3);
}

}  // namespace

TPrinter::TPrinter() : FCanvas(std::make_unique<TCanvas>(nullptr)) {
  // The printer's font keeps its size in points: 8 points are 33 pixels at 300 pixels per inch.
  FCanvas->Font().SetPixelsPerInch(PixelsPerInch);
  FCanvas->Font().SetSize(TFont::DefaultSize);
}

TPrinter::~TPrinter() = default;

void TPrinter::BeginDoc() {
  if (FPrinting) throw EPrinter("Printer: BeginDoc while a document is open already");
  if (FOutputFileName.empty()) throw EPrinter("Printer: BeginDoc without an OutputFileName");
  FPages = std::make_unique<TPrinterPages>(TPrinterPages{BlankPage(), {}});
  FCanvas->SetTarget(&FPages->Current);
  FPrinting = true;
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  if (!FPrinting) throw EPrinter("Printer: NewPage without an open document");
  FPages->Finished.push_back(DeflatePage(FPages->Current));
  FPages->Current = BlankPage();
  FCanvas->SetTarget(&FPages->Current);
  ++FPageNumber;
}

// The document stays open when it cannot be written, so that nothing drawn is lost.
void TPrinter::EndDoc() {
  if (!FPrinting) throw EPrinter("Printer: EndDoc without an open document");
  if (FOutputFileName.empty()) throw EPrinter("Printer: EndDoc without an OutputFileName");
  const std::vector<std::vector<uint8_t>>& finished = FPages->Finished;
  if (detail::LowerExtension(FOutputFileName) == ".pdf") {
    const std::vector<uint8_t> last = DeflatePage(FPages->Current);
    std::vector<const std::vector<uint8_t>*> pages;
    for (const std::vector<uint8_t>& page : finished) pages.push_back(&page);
    pages.push_back(&last);
    WritePdf(FOutputFileName, FTitle, pages);
  } else {
    TBitmap32 page = finished.empty() ? TBitmap32() : BlankPage();
    for (size_t i = 0; i < finished.size(); ++i) {
      InflatePage(finished[i], page);
      page.SaveToPNGFile(PageFileName(FOutputFileName, static_cast<int>(i) + 1));
    }
    FPages->Current.SaveToPNGFile(PageFileName(FOutputFileName, FPageNumber));
  }
  Abort();
}

void TPrinter::Abort() {
  FCanvas->SetTarget(nullptr);
  FPages.reset();
  FPrinting = false;
  FPageNumber = 0;
}

TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

}  // namespace zeb
