# zeb_add_library(<name> <folder> [<dependency> ...])
# Builds the shared library zeb<name> from every .cpp file of <folder>. Headers are included
# from the repository root ("core/stringl.h"), both in the tree and after installation.
#
# Only public headers are installed: the .h files directly in <folder>, less those listed in
# ZEB_INTERNAL_HEADERS. Headers that only the library itself needs belong in <folder>/detail/,
# which is never installed; the list names the internal headers still outside a detail/ folder.
# No public header may include an internal one (tests/consumer builds against the installed
# headers alone, so it would fail).
set(ZEB_INTERNAL_HEADERS
    core/dstruct_kernels.h
    numerics/column_major.h
    numerics/combsort.h
    numerics/gemm.h
    numerics/lu.h
    numerics/openarrays_detail.h
    numerics/statis_detail.h
    numerics/svd.h)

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
  foreach(header IN LISTS headers)
    if(NOT header IN_LIST ZEB_INTERNAL_HEADERS)
      install(FILES ${header} DESTINATION include/zeb/${folder})
    endif()
  endforeach()
endfunction()

set(ZEB_LIBRARY_TARGETS "" CACHE INTERNAL "")
