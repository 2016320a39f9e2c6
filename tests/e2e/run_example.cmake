# Runs the program on the example kept in the repository and shows what it
# wrote.
#   EXAMPLE_DIR  the example: "answers" holds the dialogue's answers, every
#                other file is an input, copied into the run folder
#   WORK_DIR     the run folder, made anew
#   PROGRAM      the program
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB inputs LIST_DIRECTORIES true RELATIVE "${EXAMPLE_DIR}" "${EXAMPLE_DIR}/*")
foreach(input IN LISTS inputs)
  if(NOT input STREQUAL "answers" AND NOT input STREQUAL "README.md")
    file(COPY "${EXAMPLE_DIR}/${input}" DESTINATION "${WORK_DIR}")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}"
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE "${EXAMPLE_DIR}/answers"
  OUTPUT_VARIABLE console
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
message("---- standard output ----\n${console}")
message("---- error stream ----\n${errors}")
message("---- exit status ${status}")
file(GLOB written "${WORK_DIR}/*.resu")
message("The run took place in ${WORK_DIR}")
if(written)
  string(REPLACE ";" "\n  " written "${written}")
  message("Result files:\n  ${written}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the program ended with exit status ${status}")
endif()
