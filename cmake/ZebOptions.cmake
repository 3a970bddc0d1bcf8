# Compiler settings shared by every target of the project. The build type's flags have their
# defaults in ZebDefaults.cmake; nothing here replaces a flag the user set.

add_compile_options(-Wall -Wextra)
if(ZEB_WERROR)
  add_compile_options(-Werror)
endif()

set(ZEB_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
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

# ccache when it is installed, unless the user chose a launcher (an empty one included, or one
# in the environment variable CMAKE_<LANG>_COMPILER_LAUNCHER, which CMake reads into the variable).
find_program(ZEB_CCACHE ccache)
if(ZEB_CCACHE)
  foreach(lang C CXX)
    if(NOT DEFINED CMAKE_${lang}_COMPILER_LAUNCHER)
      set(CMAKE_${lang}_COMPILER_LAUNCHER "${ZEB_CCACHE}")
    endif()
  endforeach()
endif()
