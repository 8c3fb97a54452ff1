# Particle and decal textures painted by our own tool, loose files in
# Data/Textures (read before the archive).
set(PARTICLE_TEXTURE_DIR ${GAME_DIR}/Data/Textures)
set(PARTICLE_TEXTURES ${PARTICLE_TEXTURE_DIR}/particle_smoke.tga ${PARTICLE_TEXTURE_DIR}/particle_fire.tga
    ${PARTICLE_TEXTURE_DIR}/particle_spark.tga ${PARTICLE_TEXTURE_DIR}/particle_shell.tga
    ${PARTICLE_TEXTURE_DIR}/decal_scorch.tga ${PARTICLE_TEXTURE_DIR}/explosion_fire.tga
    ${PARTICLE_TEXTURE_DIR}/glow_shot.tga ${PARTICLE_TEXTURE_DIR}/decal_blood.tga
    ${PARTICLE_TEXTURE_DIR}/decal_oil.tga ${PARTICLE_TEXTURE_DIR}/decal_alien.tga)
add_custom_command(
  OUTPUT ${PARTICLE_TEXTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PARTICLE_TEXTURE_DIR}
  COMMAND kordavan_particlegen ${PARTICLE_TEXTURE_DIR}
  DEPENDS kordavan_particlegen
  COMMENT "Painting the particle textures"
  VERBATIM)
add_custom_target(particle_textures ALL DEPENDS ${PARTICLE_TEXTURES})
