# The bitmap fonts, made at build time from the TrueType fonts of the
# package fonts-dejavu-core: textures in Data/Textures, metrics and the font
# list in Data/Fonts, loose files beside the archive.
find_path(DEJAVU_FONT_DIR DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
if(NOT DEJAVU_FONT_DIR)
  message(FATAL_ERROR "The DejaVu fonts are missing: install the package fonts-dejavu-core (tools/install-deps.sh)")
endif()
set(FONT_NAMES body title display)
set(FONT_OUTPUTS ${GAME_DIR}/Data/Fonts/fonts.dat)
foreach(font ${FONT_NAMES})
  list(APPEND FONT_OUTPUTS ${GAME_DIR}/Data/Textures/${font}.tga ${GAME_DIR}/Data/Fonts/${font}.fnt)
endforeach()
add_custom_command(
  OUTPUT ${FONT_OUTPUTS}
  COMMAND kordavan_fontgen ${DEJAVU_FONT_DIR} ${GAME_DIR}/Data
  DEPENDS kordavan_fontgen
  COMMENT "Making the bitmap fonts"
  VERBATIM)
add_custom_target(demo_fonts ALL DEPENDS ${FONT_OUTPUTS})
