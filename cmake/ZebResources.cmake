# Named resources: picture files compiled into a target as byte arrays and registered by name
# when the target is loaded, for TBitmap::LoadFromResourceName (names are case-insensitive).
#
#   zeb_add_bitmap_resources(<target> <name>=<file> ...)
#   zeb_add_bitmap_resources(<target> DIRECTORY <folder>)
#
# The second form takes every .bmp, .png, .jpg and .jpeg file of the folder, named by its file
# name without the extension. Names consist of letters, digits, '_', '-' and '.'. A relative file
# or folder is taken from the calling CMakeLists.txt's folder. Each file becomes a generated .cpp
# holding a static registrar, so the target must be an executable, a shared library or an object
# library: a static library's linker would drop the unreferenced objects.
set(ZEB_RESOURCE_SOURCE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ZebResourceSource.cmake")

function(zeb_add_bitmap_resources target)
  if(ARGV1 STREQUAL "DIRECTORY")
    get_filename_component(folder "${ARGV2}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(GLOB files CONFIGURE_DEPENDS "${folder}/*.bmp" "${folder}/*.png" "${folder}/*.jpg"
         "${folder}/*.jpeg")
    set(entries "")
    foreach(file IN LISTS files)
      get_filename_component(stem "${file}" NAME_WLE)
      list(APPEND entries "${stem}=${file}")
    endforeach()
  else()
    set(entries ${ARGN})
  endif()
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([A-Za-z0-9_.-]+)=(.+)$")
      message(FATAL_ERROR "zeb_add_bitmap_resources: \"${entry}\" is not <name>=<file> with a "
                          "name of letters, digits, '_', '-' and '.'")
    endif()
    set(name "${CMAKE_MATCH_1}")
    get_filename_component(file "${CMAKE_MATCH_2}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    string(MAKE_C_IDENTIFIER "${name}" id)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/zeb_resources/${target}/${id}.cpp")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND "${CMAKE_COMMAND}" "-DNAME=${name}" "-DINPUT=${file}" "-DOUTPUT=${output}" -P
              "${ZEB_RESOURCE_SOURCE_SCRIPT}"
      DEPENDS "${file}" "${ZEB_RESOURCE_SOURCE_SCRIPT}"
      COMMENT "Compiling resource ${name}"
      VERBATIM)
    target_sources(${target} PRIVATE "${output}")
  endforeach()
endfunction()
