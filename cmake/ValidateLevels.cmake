# Runs `levelcheck validate` on every level file of a folder, found when the test runs (so
# files added since the last configure are checked too). A folder without level files passes.
# Run as: cmake -DLEVELCHECK=... -DLEVELS_DIR=... -P ValidateLevels.cmake
file(GLOB levels ${LEVELS_DIR}/*.oel)
if(NOT levels)
  message(STATUS "no level files in ${LEVELS_DIR}")
  return()
endif()
list(SORT levels)
execute_process(COMMAND ${LEVELCHECK} validate ${levels} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "levelcheck validate failed (${result})")
endif()
