# Installs the build into a scratch prefix, checks that no internal header was installed,
# configures and builds the consumer project against every installed header, and runs it.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(include_dir "${prefix}/include/zeb")

function(run_step)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "step failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run_step(${CMAKE_COMMAND} --install "${ZEB_BUILD_DIR}" --prefix "${prefix}")

file(GLOB_RECURSE installed RELATIVE "${include_dir}" "${include_dir}/*")
foreach(header IN LISTS installed)
  if(header MATCHES "(^|/)detail/")
    message(FATAL_ERROR "internal header installed: ${header}")
  endif()
endforeach()
if(NOT installed)
  message(FATAL_ERROR "no header installed in ${include_dir}")
endif()

set(all_headers "// Every header of the installed suite.\n#pragma once\n")
foreach(header IN LISTS installed)
  string(APPEND all_headers "#include \"${header}\"\n")
endforeach()
file(WRITE "${WORK_DIR}/generated/zeb_all_headers.h" "${all_headers}")

run_step(${CMAKE_COMMAND} -S "${CONSUMER_SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
         "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release
         "-DZEB_ALL_HEADERS_DIR=${WORK_DIR}/generated")
run_step(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
set(ENV{LD_LIBRARY_PATH} "${prefix}/lib:${prefix}/lib64")
run_step("${WORK_DIR}/build/consumer")
if(NOT last_output MATCHES "consumer ok")
  message(FATAL_ERROR "unexpected consumer output: ${last_output}")
endif()
