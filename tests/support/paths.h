// Where the files that tests read live in the source tree.
#pragma once

#include <string>
#include <string_view>

namespace zeb::test_support {

// A sample file of the repository's data/ folder, shared with the demonstration program.
std::string DataFile(std::string_view Name);

// A stored file of tests/data/fixtures/, kept to check that files written earlier still read.
std::string FixtureFile(std::string_view Name);

}  // namespace zeb::test_support
