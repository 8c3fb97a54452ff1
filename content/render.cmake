# Textures painted by our own tool: "error.tga" and the demo scene's surfaces,
# loose files in Data/Textures (read before the archive).
set(TEXTURE_DIR ${GAME_DIR}/Data/Textures)
set(GENERATED_TEXTURES ${TEXTURE_DIR}/error.tga ${TEXTURE_DIR}/demo_ground.tga ${TEXTURE_DIR}/demo_crate.tga
    ${TEXTURE_DIR}/demo_car.tga ${TEXTURE_DIR}/demo_sky.tga ${TEXTURE_DIR}/cursor_arrow.tga
    ${TEXTURE_DIR}/lazer.tga ${TEXTURE_DIR}/tracer.tga ${TEXTURE_DIR}/gauss.tga ${TEXTURE_DIR}/plasma.tga
    ${TEXTURE_DIR}/plasma_ball.tga)
add_custom_command(
  OUTPUT ${GENERATED_TEXTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEXTURE_DIR}
  COMMAND kordavan_texgen ${TEXTURE_DIR}
  DEPENDS kordavan_texgen
  COMMENT "Painting the textures"
  VERBATIM)
add_custom_target(demo_textures ALL DEPENDS ${GENERATED_TEXTURES})
