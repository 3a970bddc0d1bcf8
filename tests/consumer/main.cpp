#include <cstdio>

#include "platform/exceptions.h"

int main() {
  try {
    throw zeb::EConvertError("consumer ok");
  } catch (const zeb::Exception& e) {
    std::printf("%s\n", e.what());
  }
  return 0;
}
