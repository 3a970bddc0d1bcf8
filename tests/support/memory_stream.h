// Memory streams as byte strings, for tests that write or read the platform's streams.
#pragma once

#include <string>
#include <string_view>

#include "platform/stream.h"

namespace zeb::test_support {

// Stream holds exactly Bytes afterwards, positioned at its start.
void Fill(TMemoryStream& Stream, std::string_view Bytes);

// All bytes of Stream, whatever its position.
std::string Content(TMemoryStream& Stream);

}  // namespace zeb::test_support
