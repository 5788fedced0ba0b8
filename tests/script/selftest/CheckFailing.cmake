# Runs the driver (under the emulator, when there is one) on a scenario that must fail and compares its
# report with the expected text; a console's line ends are read as line feeds.
execute_process(COMMAND ${EMULATOR} ${DRIVER} ${SCENARIO} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" out "${out}")
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1\n${out}${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "report differs.\nactual:\n${out}\nexpected:\n${expected}")
endif()
