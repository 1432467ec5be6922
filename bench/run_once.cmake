# Runs one benchmark program once with the shortest measuring time in one
# report format and checks that the report is whole:
#   cmake -DPROGRAM=<program> -DFORMAT=json|csv -DWORLD=<folder> -DPYTHON=<python3>
#         -DPRIVATE_TMP=<private_tmp.py> [-DSOURCE_DIR=<folder>] [-DBINARY_DIR=<folder>]
#         -P run_once.cmake
# The program runs in an emulated world of its own (WORLD, emptied first).
# SOURCE_DIR and BINARY_DIR, the sources and the build it may read, stay
# reachable where they lie below /tmp.
# A script run with -P starts with no policy set: the project's, as its
# CMakeLists.txt sets them.
cmake_minimum_required(VERSION 3.25)
foreach(var PROGRAM FORMAT WORLD PYTHON PRIVATE_TMP)
  if(NOT ${var})
    message(FATAL_ERROR "run_once.cmake: ${var} is not set")
  endif()
endforeach()

# And a temporary folder of its own (TMPDIR), which it must leave empty, and
# a /tmp of its own (private_tmp.py), for a path there that ignores TMPDIR:
# a run of the tests leaves nothing behind.
set(tmp "${WORLD}.tmp")
set(left_in_tmp_file "${WORLD}.left-in-tmp")
file(REMOVE_RECURSE "${WORLD}" "${tmp}")
file(MAKE_DIRECTORY "${WORLD}" "${tmp}")
set(ENV{VELBRIN_WORLD} "${WORLD}")
set(ENV{TMPDIR} "${tmp}")
# Windows stay headless under the test run's X server; a program that
# measures the display asks for it itself.
set(ENV{VELBRIN_HEADLESS} "1")
file(REMOVE "${left_in_tmp_file}")
set(keep "")
foreach(folder "${SOURCE_DIR}" "${BINARY_DIR}" "${WORLD}" "${tmp}")
  if(folder)
    list(APPEND keep --keep "${folder}")
  endif()
endforeach()
execute_process(COMMAND "${PYTHON}" "${PRIVATE_TMP}" ${keep} "${left_in_tmp_file}"
                        "${PROGRAM}" --benchmark_min_time=0.001 --benchmark_format=${FORMAT}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${WORLD}")
file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${tmp}" "${tmp}/*")
file(REMOVE_RECURSE "${tmp}")
set(left_in_tmp "")
if(EXISTS "${left_in_tmp_file}")
  # As the bytes they are: file(STRINGS) would cut a line at a byte it
  # takes for binary, such as the first of a non-ASCII letter.
  file(READ "${left_in_tmp_file}" left_in_tmp)
  string(REGEX REPLACE "\n$" "" left_in_tmp "${left_in_tmp}")
  string(REPLACE "\n" ";" left_in_tmp "${left_in_tmp}")
  file(REMOVE "${left_in_tmp_file}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --benchmark_format=${FORMAT} ended with ${status}:\n${errors}\n${report}")
endif()
if(left)
  message(FATAL_ERROR "${PROGRAM} left in its temporary folder: ${left}")
endif()
# Where no namespace could be made the program ran on the shared /tmp,
# where what the processes beside it make cannot be told from its own.
if(left_in_tmp MATCHES "^unchecked: ")
  message(STATUS "${PROGRAM}: /tmp not looked at, ${left_in_tmp}")
elseif(left_in_tmp)
  message(FATAL_ERROR "${PROGRAM} left in /tmp, its temporary folder set elsewhere: ${left_in_tmp}")
endif()

if(FORMAT STREQUAL "json")
  string(JSON count ERROR_VARIABLE json_error LENGTH "${report}" benchmarks)
  if(json_error)
    message(FATAL_ERROR "${PROGRAM}: the JSON report does not parse (${json_error}):\n${report}")
  endif()
  if(count EQUAL 0)
    message(FATAL_ERROR "${PROGRAM}: the JSON report lists no benchmark")
  endif()
elseif(FORMAT STREQUAL "csv")
  # A header, then one line per run, none with more fields than the header (a
  # run skipped with an error, say for a processor that lacks an instruction
  # set, has no counter columns).
  string(REPLACE "\n" ";" lines "${report}")
  list(FILTER lines EXCLUDE REGEX "^$")
  set(header_fields -1)
  set(nbr_runs 0)
  foreach(line ${lines})
    string(REGEX REPLACE "\"[^\"]*\"" "x" plain "${line}")
    string(REGEX MATCHALL "," commas "${plain}")
    list(LENGTH commas fields)
    if(header_fields EQUAL -1)
      if(NOT line MATCHES "^name,")
        message(FATAL_ERROR "${PROGRAM}: the CSV report has no header:\n${report}")
      endif()
      set(header_fields ${fields})
    elseif(fields GREATER header_fields)
      message(FATAL_ERROR "${PROGRAM}: a CSV line has ${fields} separators, the header ${header_fields}:\n${line}")
    else()
      math(EXPR nbr_runs "${nbr_runs} + 1")
    endif()
  endforeach()
  if(nbr_runs EQUAL 0)
    message(FATAL_ERROR "${PROGRAM}: the CSV report lists no benchmark:\n${report}")
  endif()
else()
  message(FATAL_ERROR "run_once.cmake: unknown FORMAT ${FORMAT}")
endif()
