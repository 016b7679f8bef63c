# Fails when a file of the game (scripts/, app/) includes a header of a library that only
# the engine may use: the game reaches SDL, Box2D, OpenAL, mpg123 and pugixml through
# platform/. Run as: cmake -DSOURCE_DIR=... -P CheckLayers.cmake
file(GLOB_RECURSE files ${SOURCE_DIR}/scripts/*.h ${SOURCE_DIR}/scripts/*.cpp
                        ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
set(found "")
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|box2d/|AL/|mpg123|pugixml)")
  foreach(l ${lines})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    string(APPEND found "\n  ${rel}: ${l}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the game includes engine libraries directly:${found}")
endif()
