# Compiler settings shared by every target of the project.

add_compile_options(-Wall -Wextra)

# Release keeps -O2 so that every build gives the same numbers on any x86-64.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)

set(ZEB_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_SANITIZE "-O1 -g" CACHE STRING "" FORCE)
if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
  add_compile_options(${ZEB_SANITIZE_FLAGS})
  add_link_options(${ZEB_SANITIZE_FLAGS})
endif()

if(ZEB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEB_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
