# Writes the built-in reference with the help generator and compares it with
# the copy in docs/manual/, so the documentation cannot drift from the table.
execute_process(COMMAND ${GEN} --reference ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gen_manual failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${DOC} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "${DOC} is not the generated reference: copy ${OUT} over it")
endif()
