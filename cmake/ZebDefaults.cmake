# Defaults that must be in place before project(): the build type and the flags of the Release
# and Sanitize builds. Each is a cache entry set without FORCE, so a value the user gave
# (-DCMAKE_CXX_FLAGS_RELEASE=..., or an edit of the cache) stays, and project() keeps ours
# instead of writing CMake's own initial flags. Multi-config generators ignore the build type.
set(CMAKE_BUILD_TYPE Release CACHE STRING "Release, Debug or Sanitize")

foreach(lang C CXX)
  # Release keeps -O2 so that every build gives the same numbers on any x86-64.
  set(CMAKE_${lang}_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the Release build")
  # The sanitizers themselves are added in ZebOptions.cmake, whatever these flags are.
  set(CMAKE_${lang}_FLAGS_SANITIZE "-O1 -g" CACHE STRING "Flags of the Sanitize build")
endforeach()
