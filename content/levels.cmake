# The levels, written by our level tool at build time from their sources in
# content/levels (one "<name>.level" per level) as loose files in Data/Levels.
set(LEVEL_DIR ${GAME_DIR}/Data/Levels)
file(GLOB LEVEL_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/levels/*.level)
set(LEVEL_OUTPUTS)
foreach(source ${LEVEL_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  list(APPEND LEVEL_OUTPUTS ${LEVEL_DIR}/${name}.lvl)
endforeach()
add_custom_command(
  OUTPUT ${LEVEL_OUTPUTS}
  COMMAND kordavan_levelgen ${CMAKE_CURRENT_SOURCE_DIR}/levels ${LEVEL_DIR}
  DEPENDS kordavan_levelgen ${LEVEL_SOURCES}
  COMMENT "Writing the levels"
  VERBATIM)
add_custom_target(demo_levels ALL DEPENDS ${LEVEL_OUTPUTS})

# Each level's ground, "<level>\color.dds", "detail1.dds" and "detail2.dds"
# in Data/Textures, and the fog of the levels' border.
set(LEVEL_TEXTURE_DIR ${GAME_DIR}/Data/Textures)
set(TERRAIN_LEVELS)
set(TERRAIN_OUTPUTS ${LEVEL_TEXTURE_DIR}/fog.tga)
foreach(source ${LEVEL_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  list(APPEND TERRAIN_LEVELS ${name})
  list(APPEND TERRAIN_OUTPUTS ${LEVEL_TEXTURE_DIR}/${name}/color.dds ${LEVEL_TEXTURE_DIR}/${name}/detail1.dds
       ${LEVEL_TEXTURE_DIR}/${name}/detail2.dds)
endforeach()
add_custom_command(
  OUTPUT ${TERRAIN_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LEVEL_TEXTURE_DIR}
  COMMAND kordavan_texgen terrain ${LEVEL_TEXTURE_DIR} ${TERRAIN_LEVELS}
  DEPENDS kordavan_texgen
  COMMENT "Painting the levels' ground"
  VERBATIM)
add_custom_target(level_textures ALL DEPENDS ${TERRAIN_OUTPUTS})
