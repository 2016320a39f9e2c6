# Runs a whole-program case as tests/e2e/run_case.cmake does, then checks that
# the run created neither result file.
#   RUN_CASE  the case runner; CASE_DIR, WORK_DIR and PROGRAM as for it
include("${RUN_CASE}")
foreach(name IN ITEMS tervok.resu texydc.resu)
  if(EXISTS "${WORK_DIR}/${name}")
    message(FATAL_ERROR "the run created ${name}")
  endif()
endforeach()
