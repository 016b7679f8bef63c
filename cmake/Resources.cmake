# Builds the game's run-time data folder, build/resources:
#   images/  drawn by tools/artgen from the drawing code in tools/artgen
#   fonts/   rendered by tools/fontgen with FreeType from a Debian font
#   audio/   synthesised by tools/soundgen
#   levels/  copied from levels/
#   flavor   the edition, Base64
#   config.json  the build's configuration (store ids, hosts, links)

# Edition file: Base64 of the edition name.
if(CLOVO_EDITION STREQUAL "full")
  set(CLOVO_FLAVOR_B64 "ZnVsbA==")
elseif(CLOVO_EDITION STREQUAL "free")
  set(CLOVO_FLAVOR_B64 "ZnJlZQ==")
elseif(CLOVO_EDITION STREQUAL "lite")
  set(CLOVO_FLAVOR_B64 "bGl0ZQ==")
else()
  message(FATAL_ERROR "CLOVO_EDITION must be full, free or lite, not '${CLOVO_EDITION}'")
endif()
# Written only when it changes, so that the files depending on it are not remade.
file(CONFIGURE OUTPUT ${CLOVO_RESOURCES}/flavor CONTENT "${CLOVO_FLAVOR_B64}")

# Configuration and level files are copied on every build so that edits show up at once.
add_custom_target(clovo_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CLOVO_RESOURCES}/levels ${CMAKE_SOURCE_DIR}/levels
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/levels ${CLOVO_RESOURCES}/levels
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/assets/config.json ${CLOVO_RESOURCES}/config.json
  COMMENT "Copying levels and configuration")
add_dependencies(clovo clovo_data)

if(NOT CLOVO_BUILD_ASSETS)
  return()
endif()

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)

set(CLOVO_MANIFEST ${CMAKE_SOURCE_DIR}/assets/manifest.tsv)

# ---- images
file(GLOB CLOVO_ARTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/artgen/*.cpp)
if(CLOVO_ARTGEN_SOURCES)
  add_executable(artgen ${CLOVO_ARTGEN_SOURCES})
  target_link_libraries(artgen PRIVATE PkgConfig::CAIRO PkgConfig::FREETYPE)
  set(CLOVO_IMAGES_STAMP ${CLOVO_RESOURCES}/images/.stamp)
  add_custom_command(OUTPUT ${CLOVO_IMAGES_STAMP}
    COMMAND artgen --manifest ${CLOVO_MANIFEST} --out ${CLOVO_RESOURCES}/images
            --sheets ${CMAKE_BINARY_DIR}/contact-sheets
    COMMAND ${CMAKE_COMMAND} -E touch ${CLOVO_IMAGES_STAMP}
    DEPENDS artgen ${CLOVO_MANIFEST}
    COMMENT "Drawing images")
  add_custom_target(clovo_images ALL DEPENDS ${CLOVO_IMAGES_STAMP})
  add_dependencies(clovo clovo_images)
endif()

# ---- fonts
file(GLOB CLOVO_FONTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fontgen/*.cpp)
if(CLOVO_FONTGEN_SOURCES)
  # HarfBuzz reads the typeface's OpenType kerning (GPOS), which FreeType alone does not.
  pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
  add_executable(fontgen ${CLOVO_FONTGEN_SOURCES})
  target_link_libraries(fontgen PRIVATE PkgConfig::CAIRO PkgConfig::FREETYPE PkgConfig::HARFBUZZ)
  set(CLOVO_FONTS_STAMP ${CLOVO_RESOURCES}/fonts/.stamp)
  add_custom_command(OUTPUT ${CLOVO_FONTS_STAMP}
    COMMAND fontgen --out ${CLOVO_RESOURCES}/fonts --sample ${CMAKE_BINARY_DIR}/contact-sheets
    COMMAND ${CMAKE_COMMAND} -E touch ${CLOVO_FONTS_STAMP}
    DEPENDS fontgen
    COMMENT "Rendering bitmap fonts")
  add_custom_target(clovo_fonts ALL DEPENDS ${CLOVO_FONTS_STAMP})
  add_dependencies(clovo clovo_fonts)
endif()

# ---- sounds and music
file(GLOB CLOVO_SOUNDGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/soundgen/*.cpp)
if(CLOVO_SOUNDGEN_SOURCES)
  add_executable(soundgen ${CLOVO_SOUNDGEN_SOURCES})
  target_link_libraries(soundgen PRIVATE ${MP3LAME_LIBRARY})
  set(CLOVO_AUDIO_STAMP ${CLOVO_RESOURCES}/audio/.stamp)
  add_custom_command(OUTPUT ${CLOVO_AUDIO_STAMP}
    COMMAND soundgen --out ${CLOVO_RESOURCES}/audio
    COMMAND ${CMAKE_COMMAND} -E touch ${CLOVO_AUDIO_STAMP}
    DEPENDS soundgen
    COMMENT "Synthesising sounds and music")
  add_custom_target(clovo_audio ALL DEPENDS ${CLOVO_AUDIO_STAMP})
  add_dependencies(clovo clovo_audio)
endif()
