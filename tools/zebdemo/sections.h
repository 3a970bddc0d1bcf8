// The demonstration's sections, one per area of the suite, in the order of the report.
#pragma once

#include "report.h"

namespace zebdemo {

void DemoFoundation(Report& report);

}  // namespace zebdemo
