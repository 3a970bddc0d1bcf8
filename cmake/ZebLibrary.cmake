# zeb_add_library(<name> <folder> [<dependency> ...])
# Builds the shared library zeb<name> from every .cpp file of <folder>. Headers are included
# from the repository root ("core/stringl.h"), both in the tree and after installation.
#
# Only public headers are installed: the .h files directly in <folder>. Headers that only the
# library itself needs live in <folder>/detail/, which the glob does not reach, so they are never
# installed. No public header may include an internal one (tests/consumer builds against the
# installed headers alone, so it would fail).

function(zeb_add_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  file(GLOB headers RELATIVE "${PROJECT_SOURCE_DIR}" CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/${folder}/*.h")
  if(NOT sources)
    # A library without units yet still exists, so that the link graph is there from the start.
    set(sources "${PROJECT_SOURCE_DIR}/cmake/empty_unit.cpp")
  endif()
  set(target zeb${name})
  add_library(${target} SHARED ${sources} ${headers})
  add_library(zeb::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} VERSION ${PROJECT_VERSION}
                                             SOVERSION ${PROJECT_VERSION_MAJOR})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                              $<INSTALL_INTERFACE:include/zeb>)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(${target} PUBLIC zeb::${dep})
  endforeach()
  set(ZEB_LIBRARY_TARGETS ${ZEB_LIBRARY_TARGETS} ${target} CACHE INTERNAL "")
  if(headers)
    install(FILES ${headers} DESTINATION include/zeb/${folder})
  endif()
endfunction()

set(ZEB_LIBRARY_TARGETS "" CACHE INTERNAL "")
