// A second translation unit with every installed header, so that the link sees each header's
// definitions twice.
#include "zeb_all_headers.h"
