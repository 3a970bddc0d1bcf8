// The demonstration's sections, one per area of the suite, in the order of the report.
#pragma once

#include "report.h"

namespace zebdemo {

void DemoFoundation(Report& report);
// The sample numbers of data/numbers.txt in every number layout; returns how many were shown.
int DemoNumberFormatting(Report& report);
// A sample text scrambled and unscrambled.
void DemoScrambler(Report& report);
// Checksums of the sample files, Base64/ASCII85 of a text, an ASC table read back.
void DemoByteAndTextIO(Report& report);
// Month, day and number names and the names of the languages, in the five languages.
void DemoLanguageTables(Report& report);
// Axis scaling, number notations and the convex hull of the sample points of data/points.txt.
void DemoElementaryMath(Report& report);
// Per-column statistics, a histogram and row distances of the table in data/flowers.asc.
void DemoVectorsMatrices(Report& report);
// The linear system of data/system.asc solved and inverted, with its determinant, condition and
// residual.
void DemoLinearAlgebra(Report& report);
// Quantiles and tail probabilities of the test distributions, a density picture written by
// SaveArrayAsImg, and the flower measurements analysed as a plain array.
void DemoDistributions(Report& report);
// Frame styles, data-point marks and text samples drawn on a bitmap (a PNG in the report) and
// printed to a PDF, under a title label read from data/labels.xml.
void DemoDrawing(Report& report);

}  // namespace zebdemo
