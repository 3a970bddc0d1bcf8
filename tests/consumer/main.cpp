// An application that uses the installed suite through its public headers and libraries.
#include <cstdio>

#include "zeb_all_headers.h"

int main() {
  // A routine of the core library and one of the numerics library prove that headers and
  // libraries were found.
  const std::string text = zeb::StripLTBlanks(zeb::strff(3.14159, 8, 3));
  zeb::TVector vector(nullptr);
  vector.Resize(3);
  for (int i = 1; i <= 3; ++i) vector.SetElem(i, 0.5 * i);
  const double sum = vector.Sum(0, 0);
  const bool ok = text == "3.142" && sum == 3.0;
  std::printf("consumer %s\n", ok ? "ok" : text.c_str());
  return ok ? 0 : 1;
}
