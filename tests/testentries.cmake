# Run after a test executable is built (cmake -P): asks it for its test
# functions and data rows (-datatags) and writes the ctest entries that run
# them one by one, so ctest can run them side by side.
#   -D EXE=<test executable>  -D NAME=<ctest name prefix>  -D OUT=<file to write>
#   -D ROWS=<n>       a function with at most n rows gets an entry per row
#   -D PROPERTIES=<file> set_tests_properties arguments after PROPERTIES
# A row whose tag the listing cannot carry exactly (not plain ASCII, or with
# characters a command line or a ctest name would change) runs with its
# whole function.
cmake_minimum_required(VERSION 3.16)
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${EXE}" -datatags
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} -datatags failed (${rc}): ${errors}")
endif()

# Lines "Class function" or "Class function tag"; the tag may hold spaces.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "[" "?" listing "${listing}")
string(REPLACE "]" "?" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(functions)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^[^ ]+ ([A-Za-z0-9_]+)( (.*))?$")
    continue()
  endif()
  set(fn "${CMAKE_MATCH_1}")
  set(tag "${CMAKE_MATCH_3}")
  if(NOT fn IN_LIST functions)
    list(APPEND functions "${fn}")
    set(rows_${fn})
    set(whole_${fn} OFF)
  endif()
  if(tag STREQUAL "")
    continue()
  endif()
  if(tag MATCHES "__global__" OR NOT tag MATCHES "^[-A-Za-z0-9 _.,:=+()/<>'#%@!]+$")
    set(whole_${fn} ON)
  else()
    list(APPEND rows_${fn} "${tag}")
  endif()
endforeach()
if(NOT functions)
  message(FATAL_ERROR "${EXE} -datatags listed no test function")
endif()

file(READ "${PROPERTIES}" properties)
set(out "# Written by testentries.cmake from ${EXE} -datatags\n")
foreach(fn IN LISTS functions)
  list(LENGTH rows_${fn} n)
  set(args)
  if(n GREATER 0 AND n LESS_EQUAL ROWS AND NOT whole_${fn})
    foreach(tag IN LISTS rows_${fn})
      list(APPEND args "${fn}:${tag}")
    endforeach()
  else()
    list(APPEND args "${fn}")
  endif()
  foreach(arg IN LISTS args)
    string(APPEND out "add_test([==[${NAME}:${arg}]==] [==[${EXE}]==] [==[${arg}]==])\n"
      "set_tests_properties([==[${NAME}:${arg}]==] PROPERTIES ${properties})\n")
  endforeach()
endforeach()
file(WRITE "${OUT}.new" "${out}")
file(RENAME "${OUT}.new" "${OUT}")
