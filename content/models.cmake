# The demo's binary models, written by our own tool at build time as loose
# files beside the archive: meshes, p3d meshes and frame files in
# Data/Meshes, part animations in Data/Animations. The model descriptions
# (.rdf) that name them are text content in content/data/Meshes.
set(MESH_DIR ${GAME_DIR}/Data/Meshes)
set(ANIMATION_DIR ${GAME_DIR}/Data/Animations)
set(DEMO_MODEL_OUTPUTS
  ${MESH_DIR}/demo_crate.msh ${MESH_DIR}/demo_pillar.msh ${MESH_DIR}/demo_car.p3d
  ${MESH_DIR}/demo_box.p3d ${MESH_DIR}/demo_platform.p3d
  ${MESH_DIR}/demo_enemy_idle.frm ${MESH_DIR}/demo_enemy_walk.frm ${MESH_DIR}/demo_lift.msh
  ${MESH_DIR}/beacon.msh ${MESH_DIR}/cursor_arrow.msh ${MESH_DIR}/rocket.msh ${MESH_DIR}/crosshair.msh
  ${ANIMATION_DIR}/demo_lift.anm)

add_custom_command(
  OUTPUT ${DEMO_MODEL_OUTPUTS}
  COMMAND kordavan_meshtool demo ${GAME_DIR}/Data
  DEPENDS kordavan_meshtool
  COMMENT "Writing the demo models"
  VERBATIM)
add_custom_target(demo_models ALL DEPENDS ${DEMO_MODEL_OUTPUTS})

# The models the levels are built from (the player's car, the checkpoint
# gate, the ground tile, the fog border and the props).
set(LEVEL_MODEL_OUTPUTS
  ${MESH_DIR}/jeep.p3d ${MESH_DIR}/checkpoint.msh ${MESH_DIR}/land.p3d ${MESH_DIR}/fog.msh ${MESH_DIR}/fogu.msh
  ${MESH_DIR}/rock.p3d ${MESH_DIR}/wall.p3d ${MESH_DIR}/target.p3d)
add_custom_command(
  OUTPUT ${LEVEL_MODEL_OUTPUTS}
  COMMAND kordavan_meshtool levels ${GAME_DIR}/Data
  DEPENDS kordavan_meshtool
  COMMENT "Writing the level models"
  VERBATIM)
add_custom_target(level_models ALL DEPENDS ${LEVEL_MODEL_OUTPUTS})

# The main menu's backdrop: its mesh, its part animations and its
# description, which names a section for every turning crate.
set(BACKDROP_OUTPUTS ${MESH_DIR}/backdrop.msh ${MESH_DIR}/backdrop.rdf ${ANIMATION_DIR}/backdrop.anm)
add_custom_command(
  OUTPUT ${BACKDROP_OUTPUTS}
  COMMAND kordavan_meshtool backdrop ${GAME_DIR}/Data
  DEPENDS kordavan_meshtool
  COMMENT "Writing the menu's backdrop"
  VERBATIM)
add_custom_target(backdrop_models ALL DEPENDS ${BACKDROP_OUTPUTS})
