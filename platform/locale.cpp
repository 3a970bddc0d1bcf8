/*
 * Reads a locale's decimal separator through a temporary locale object. It also keeps one
 * process-wide separator, filled from the environment on first use, that SetDecimalSeparator may
 * overwrite.
 */
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstring>

namespace zeb {

namespace {

// Built on the first call of either accessor, so even an early SetDecimalSeparator runs the
// environment lookup once.
std::atomic<char>& StoredSeparator() {
  static std::atomic<char> separator{LocaleDecimalSeparator("")};
  return separator;
}

}  // namespace

char LocaleDecimalSeparator(const std::string& LocaleName) {
  // newlocale builds a private locale object: the process-wide locale stays as it is.
  locale_t locale = newlocale(LC_NUMERIC_MASK, LocaleName.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, locale);
  // A separator longer than one byte does not fit a char and falls back to '.'.
  const char separator = (radix != nullptr && std::strlen(radix) == 1) ? radix[0] : '.';
  freelocale(locale);
  return separator;
}

char DecimalSeparator() {
  return StoredSeparator().load(std::memory_order_relaxed);
}

void SetDecimalSeparator(char Separator) {
  StoredSeparator().store(Separator, std::memory_order_relaxed);
}

}  // namespace zeb
