# cmake -DNAME=<name> -DINPUT=<file> -DOUTPUT=<source.cpp> -P ZebResourceSource.cmake
# Writes a C++ source that holds the bytes of INPUT and registers them as the resource NAME.
file(READ "${INPUT}" hex HEX)
if(hex STREQUAL "")
  message(FATAL_ERROR "Resource ${NAME}: the file ${INPUT} is empty")
endif()
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}"
     "// The resource ${NAME}, generated from ${INPUT} by cmake/ZebResourceSource.cmake.\n"
     "#include <cstdint>\n\n#include \"platform/resources.h\"\n\nnamespace {\n\n"
     "const uint8_t kBytes[] = {\n    ${bytes}};\n\n"
     "const zeb::TResourceRegistrar kRegistrar(\"${NAME}\", kBytes, sizeof kBytes);\n\n"
     "}  // namespace\n")
