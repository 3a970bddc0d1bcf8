#include "sections.h"

namespace zebdemo {

void DemoFoundation(Report& report) {
  report.BeginSection("Foundation");
  report.Paragraph("Number formatting, language tables and the text scrambler.");
  report.Summary("foundation: ready");
}

}  // namespace zebdemo
