# Runs a command of the data generator into a fresh folder and checks that it
# writes the committed files byte for byte.
#   PYTHON      the interpreter
#   GENERATOR   tools/make_kff.py
#   COMMAND     the generator's command
#   COMMITTED   the folder of the committed files
#   FILES       the names of the files to compare, separated by commas
#   WORK_DIR    the folder to write into, made anew
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${PYTHON}" "${GENERATOR}" "${COMMAND}" "${WORK_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${status}")
endif()
string(REPLACE "," ";" names "${FILES}")
foreach(name IN LISTS names)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}/${name}"
                          "${WORK_DIR}/${name}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${name} differs from what the generator writes")
  endif()
endforeach()
