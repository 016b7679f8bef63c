# A player's way through the game, headless on the frame clock: win level 1-1, then from the
# main menu go through the galaxy and level selections into level 1-2, win it with its stored
# solution, and come back to the level page, which must show its cowbells from the save.
#
# The stored solutions start from `--level G-L`; from the menus the level starts some frames
# later. The offset is found from the flight traces (one row for every frame the level plays),
# so the menus' timings may change without breaking this test.
#
# Run as: cmake -DCLOVO=... -DSOLUTIONS=... -DWORK=... -P PlayThrough.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
set(common --headless --fixed-step --no-render --seed 7 --lang en --date 2026-06-10 --documents ${WORK}/docs)

function(run name)
  execute_process(COMMAND ${CLOVO} ${common} ${ARGN} --report ${WORK}/${name}.json
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: clovo exited ${rc}: ${err}")
  endif()
  file(READ ${WORK}/${name}.json report)
  set(report "${report}" PARENT_SCOPE)
endfunction()

function(expect report key want what)
  string(JSON got ERROR_VARIABLE e GET "${report}" ${key})
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "${what}: ${key} is '${got}', expected '${want}'\n${report}")
  endif()
endfunction()

# The app frame at which the level played its first frame: a run of `frames` frames whose
# trace holds one row per frame the level played.
function(level_start trace frames out)
  file(STRINGS ${trace} rows)
  list(LENGTH rows n)
  math(EXPR played "${n} - 1") # the header
  if(played LESS 1)
    message(FATAL_ERROR "the level never played (${trace} is empty)")
  endif()
  math(EXPR start "${frames} - ${played}")
  set(${out} ${start} PARENT_SCOPE)
endfunction()

# the solution's events shifted by `offset` frames; the last frame in `last`
function(shift_script file offset out last)
  file(STRINGS ${file} lines)
  set(text "")
  set(max 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9]+)( .*)$")
      math(EXPR f "${CMAKE_MATCH_1} + ${offset}")
      string(APPEND text "${f}${CMAKE_MATCH_2}\n")
      set(max ${f})
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
  set(${last} ${max} PARENT_SCOPE)
endfunction()

set(sol1 ${SOLUTIONS}/galaxy1_level1.input)
set(sol2 ${SOLUTIONS}/galaxy1_level2.input)
foreach(f ${sol1} ${sol2})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "missing stored solution ${f}")
  endif()
endforeach()

# 1. level 1-1 won: level 1-2 opens (the save now has it unlocked)
shift_script(${sol1} 0 s1 last1)
math(EXPR frames1 "${last1} + 600")
run(level1 --level 1-1 --input ${sol1} --frames ${frames1})
expect("${report}" outcome won "level 1-1")
file(COPY ${WORK}/docs/ DESTINATION ${WORK}/docs-after-1)

# 2. level 1-2 straight from the command line: where its flight starts, and its score
run(direct --level 1-2 --input ${sol2} --frames 2400)
expect("${report}" outcome won "level 1-2 from the command line")
string(JSON score GET "${report}" score)
file(REMOVE_RECURSE ${WORK}/docs)
file(COPY ${WORK}/docs-after-1/ DESTINATION ${WORK}/docs)
# (the trace ends with the win: count the rows of a run that ends before the launch)
run(direct-start --level 1-2 --frames 20 --trace ${WORK}/direct.csv)
level_start(${WORK}/direct.csv 20 direct_start)
file(REMOVE_RECURSE ${WORK}/docs)
file(COPY ${WORK}/docs-after-1/ DESTINATION ${WORK}/docs)

# 3. the menus (no launch: the level plays on to frame 700): Return opens the galaxy selection, chooses galaxy 1 and then the last open
#    level of the page, 1-2; the loading screen builds it
set(nav "60 key return\n200 key return\n340 key return\n")
file(WRITE ${WORK}/nav.input "${nav}")
run(nav --input ${WORK}/nav.input --frames 700 --trace ${WORK}/nav.csv)
expect("${report}" scene GamePlay "the menus")
expect("${report}" level 1-2 "the menus")
level_start(${WORK}/nav.csv 700 nav_start)
file(REMOVE_RECURSE ${WORK}/docs)
file(COPY ${WORK}/docs-after-1/ DESTINATION ${WORK}/docs)

# 4. the whole way: menus, the win, and the back key from the results to the level page
math(EXPR offset "${nav_start} - ${direct_start}")
shift_script(${sol2} ${offset} s2 last2)
math(EXPR back "${last2} + 700")
math(EXPR frames "${back} + 200")
file(WRITE ${WORK}/whole.input "${nav}${s2}${back} key back\n")
run(whole --input ${WORK}/whole.input --frames ${frames})
expect("${report}" scene LevelSelection "the whole way")
expect("${report}" outcome won "the whole way")
expect("${report}" cowbells 3 "the whole way")
expect("${report}" score "${score}" "the whole way")
expect("${report}" galaxyIndex 1 "the whole way")

# the save holds the record the level page shows
file(READ ${WORK}/docs/data.json save)
expect("${save}" "galaxies;0;levels;1;cowBellsCollected" 3 "the save")
expect("${save}" "galaxies;0;levels;2;unlocked" ON "the save") # (CMake reads true as ON)
message(STATUS "menus -> level 1-2 (from frame ${nav_start}) -> won ${score} -> level page: ok")
