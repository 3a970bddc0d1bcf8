// An application that uses the installed suite through its public headers and libraries.
#include <cstdio>

#include "core/stringl.h"

int main() {
  // Formatting with a routine of the core library proves headers and libraries were found.
  const std::string text = zeb::StripLTBlanks(zeb::strff(3.14159, 8, 3));
  std::printf("consumer %s\n", text == "3.142" ? "ok" : text.c_str());
  return 0;
}
