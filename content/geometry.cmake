# The textures of the demo's batched geometry (a sprite sheet and a glow),
# painted by our own tool as loose files in Data/Textures.
set(GEOMETRY_TEXTURE_DIR ${GAME_DIR}/Data/Textures)
set(GEOMETRY_TEXTURES ${GEOMETRY_TEXTURE_DIR}/demo_sheet.tga ${GEOMETRY_TEXTURE_DIR}/demo_flare.tga)
add_custom_command(
  OUTPUT ${GEOMETRY_TEXTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GEOMETRY_TEXTURE_DIR}
  COMMAND kordavan_geomgen ${GEOMETRY_TEXTURE_DIR}
  DEPENDS kordavan_geomgen
  COMMENT "Painting the demo's sprite textures"
  VERBATIM)
add_custom_target(demo_geometry_textures ALL DEPENDS ${GEOMETRY_TEXTURES})
