# The enemies' models: a frame file per kind and animation, written by the
# model tool at build time as loose files in Data/Meshes, and the palette
# texture their faces sample in Data/Textures. The model descriptions
# (<kind>.rdf) that name the frame files are text content in
# content/data/Meshes; the kinds themselves are content/data/ai.dat.
set(ENEMY_KINDS mute scav tankjr cybe boomer)
set(ENEMY_CLIPS run melee1 melee2 fire_in fire fire_out death1 death2)
set(ENEMY_MODEL_OUTPUTS ${GAME_DIR}/Data/Textures/enemy_palette.tga)
foreach(kind ${ENEMY_KINDS})
  foreach(clip ${ENEMY_CLIPS})
    list(APPEND ENEMY_MODEL_OUTPUTS ${GAME_DIR}/Data/Meshes/${kind}_${clip}.frm)
  endforeach()
endforeach()

add_custom_command(
  OUTPUT ${ENEMY_MODEL_OUTPUTS}
  COMMAND kordavan_meshtool enemies ${GAME_DIR}/Data
  DEPENDS kordavan_meshtool
  COMMENT "Writing the enemy models"
  VERBATIM)
add_custom_target(enemy_models ALL DEPENDS ${ENEMY_MODEL_OUTPUTS})
