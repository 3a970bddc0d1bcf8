/*
 * Joins Name onto the ZEB_TEST_DATA_DIR or ZEB_TEST_FIXTURE_DIR directory with std::filesystem and
 * returns the path as a string.
 */
#include "tests/support/paths.h"

#include <filesystem>

namespace zeb::test_support {

std::string DataFile(std::string_view Name) {
  return (std::filesystem::path(ZEB_TEST_DATA_DIR) / Name).string();
}

std::string FixtureFile(std::string_view Name) {
  return (std::filesystem::path(ZEB_TEST_FIXTURE_DIR) / Name).string();
}

}  // namespace zeb::test_support
