# Runs the driver on a scenario that must fail and compares its report with the expected text.
execute_process(COMMAND ${DRIVER} ${SCENARIO} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1\n${out}${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "report differs.\nactual:\n${out}\nexpected:\n${expected}")
endif()
