// The system's decimal separator, as the host runtime offers it to code that formats numbers
// "the system's way". It is read once from the environment's numeric locale (LC_ALL,
// LC_NUMERIC, LANG, in that order of precedence) without changing the process's C locale, and
// is '.' where the environment names no locale, an unknown one, or one whose separator is not
// a single byte. Applications and tests may set it.
#pragma once

#include <string>

namespace zeb {

char DecimalSeparator();
void SetDecimalSeparator(char Separator);

// The decimal separator of the named locale ("" = the one the environment names), or '.' if
// that locale is not available.
char LocaleDecimalSeparator(const std::string& LocaleName);

}  // namespace zeb
