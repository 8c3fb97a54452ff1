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

# The models of the weapons' debris, the wrecked car's pieces, the mines, the
# pulse weapon's emitter (its "exp" frames) and the pick-ups; their faces
# sample the enemies' palette. Their descriptions are text content in
# content/data/Meshes.
set(SHOT_MODEL_OUTPUTS)
foreach(model chunk.p3d wreck1.p3d wreck2.p3d mine.p3d bigmine.p3d emp_exp.frm bonus_money.msh bonus_armor.msh
              bonus_super.msh bonus_time.msh)
  list(APPEND SHOT_MODEL_OUTPUTS ${GAME_DIR}/Data/Meshes/${model})
endforeach()
add_custom_command(
  OUTPUT ${SHOT_MODEL_OUTPUTS}
  COMMAND kordavan_meshtool shots ${GAME_DIR}/Data
  DEPENDS kordavan_meshtool
  COMMENT "Writing the weapons' models"
  VERBATIM)
add_custom_target(shot_models ALL DEPENDS ${SHOT_MODEL_OUTPUTS})
