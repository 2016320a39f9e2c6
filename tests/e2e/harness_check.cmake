# Checks the whole-program harness on a copy of a case that writes both
# result files: the copy as it is must pass, and the copy whose expected/ no
# longer lists texydc.resu must fail, naming that file.
#   CASE_DIR    a case whose run writes tervok.resu and texydc.resu
#   WORK_DIR    scratch folder, made anew
#   RUN_CASE    the harness; PROGRAM and SOURCE_DIR are passed on to it
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(case_name "${CASE_DIR}" NAME)
file(COPY "${CASE_DIR}" DESTINATION "${WORK_DIR}/cases")
set(copy "${WORK_DIR}/cases/${case_name}")
foreach(name IN ITEMS tervok.resu texydc.resu)
  if(NOT EXISTS "${copy}/expected/${name}")
    message(FATAL_ERROR "case ${CASE_DIR} does not expect ${name}")
  endif()
endforeach()

function(run_harness out_status out_text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DPROGRAM=${PROGRAM} -DCASE_DIR=${copy}
                          -DSOURCE_DIR=${SOURCE_DIR} -DWORK_DIR=${WORK_DIR}/run
                          -P "${RUN_CASE}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_status} "${status}" PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

run_harness(status text)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the case as it is fails:\n${text}")
endif()

file(REMOVE "${copy}/expected/texydc.resu")
run_harness(status text)
if(status EQUAL 0)
  message(FATAL_ERROR "the harness passes a run that wrote texydc.resu, which expected/ does not list")
endif()
if(NOT text MATCHES "outputs differ from the expected ones: texydc\\.resu \\(written, not expected\\)")
  message(FATAL_ERROR "the harness fails for another reason:\n${text}")
endif()
