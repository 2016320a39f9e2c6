# Runs the program once for a whole-program case and compares every output
# with the case's expected files, byte for byte. A result file that the run
# writes and that expected/ does not list is an output that must not be
# there: the case fails.
#   CASE_DIR  the case: "stdin" holds the answers, "expected/" the outputs
#             (stdout, stderr, status and any result file); every other
#             file is an input, copied into the run folder
#             except "shared_inputs", which lists repository files (paths
#             relative to SOURCE_DIR, one a line) copied in as inputs too
#   WORK_DIR  the run folder, made anew
#   PROGRAM   the program
#   SOURCE_DIR  the repository, for the shared inputs
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB inputs LIST_DIRECTORIES true RELATIVE "${CASE_DIR}" "${CASE_DIR}/*")
foreach(input IN LISTS inputs)
  if(NOT input MATCHES "^(expected|README|stdin|shared_inputs)$")
    file(COPY "${CASE_DIR}/${input}" DESTINATION "${WORK_DIR}")
  endif()
endforeach()
if(EXISTS "${CASE_DIR}/shared_inputs")
  file(STRINGS "${CASE_DIR}/shared_inputs" shared)
  foreach(input IN LISTS shared)
    if(NOT EXISTS "${SOURCE_DIR}/${input}")
      message(FATAL_ERROR "shared input ${input} of case ${CASE_DIR} not found")
    endif()
    file(COPY "${SOURCE_DIR}/${input}" DESTINATION "${WORK_DIR}")
  endforeach()
endif()

execute_process(COMMAND "${PROGRAM}"
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE "${CASE_DIR}/stdin"
  OUTPUT_FILE "${WORK_DIR}/stdout"
  ERROR_FILE "${WORK_DIR}/stderr"
  RESULT_VARIABLE status)
file(WRITE "${WORK_DIR}/status" "${status}\n")

# The position line of a fatal error names a source line; only the number
# may differ from the expected text.
function(normalise path out)
  file(READ "${path}" text)
  string(REGEX REPLACE "At line [0-9]+ of file" "At line N of file" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failed "")
file(GLOB expected_files RELATIVE "${CASE_DIR}/expected" "${CASE_DIR}/expected/*")
if(NOT expected_files)
  message(FATAL_ERROR "case ${CASE_DIR} has no expected files")
endif()
foreach(name IN LISTS expected_files)
  if(NOT EXISTS "${WORK_DIR}/${name}")
    list(APPEND failed "${name} (not written)")
    continue()
  endif()
  # Files compare as bytes (a damaged input can put a NUL in an output, which a
  # CMake string would not hold); only the error stream is normalised first.
  if(name STREQUAL "stderr")
    normalise("${CASE_DIR}/expected/${name}" want)
    normalise("${WORK_DIR}/${name}" got)
    set(differ 0)
    if(NOT want STREQUAL got)
      set(differ 1)
    endif()
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                            "${CASE_DIR}/expected/${name}" "${WORK_DIR}/${name}"
                    RESULT_VARIABLE differ)
  endif()
  if(differ)
    list(APPEND failed "${name}")
    execute_process(COMMAND diff -u "${CASE_DIR}/expected/${name}" "${WORK_DIR}/${name}")
  endif()
endforeach()
foreach(name IN ITEMS tervok.resu texydc.resu)
  list(FIND expected_files "${name}" listed)
  if(EXISTS "${WORK_DIR}/${name}" AND listed EQUAL -1)
    list(APPEND failed "${name} (written, not expected)")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "outputs differ from the expected ones: ${failed}")
endif()
