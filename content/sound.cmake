# The demo's sound effects and music, synthesized by our own tool at build
# time. WAVE sounds and music are read as loose files only, so they go beside
# the archive rather than into it; the sound list (Data/Sounds/Sounds.dat)
# lives in content/data and is packed.
set(DEMO_SOUND_FILES
  motor_low.wav motor_med.wav motor_high.wav
  shot_gun.wav shot_rocket.wav shot_plasma.wav fire_gun_flame.wav
  explosion.wav hit.wav pickup.wav super.wav
  menu_move.wav menu_select.wav
  group_mute.wav group_scav.wav group_tank.wav group_cybe.wav group_boomer.wav
  steps_heavy.wav steps_light.wav steps_metal.wav tracks.wav swing.wav fuse.wav
  enemy_mgun.wav enemy_hmgun.wav death_growl.wav death_cry.wav death_metal.wav
  say_point.wav say_show.wav say_critical.wav say_super.wav)
set(DEMO_SOUND_OUTPUTS ${GAME_DIR}/Data/Music/theme.ogg ${GAME_DIR}/Data/Music/end.ogg)
foreach(name ${DEMO_SOUND_FILES})
  list(APPEND DEMO_SOUND_OUTPUTS ${GAME_DIR}/Data/Sounds/${name})
endforeach()

add_custom_command(
  OUTPUT ${DEMO_SOUND_OUTPUTS}
  COMMAND kordavan_soundgen ${GAME_DIR}
  DEPENDS kordavan_soundgen
  COMMENT "Synthesizing the demo sounds and music"
  VERBATIM)
add_custom_target(demo_sounds ALL DEPENDS ${DEMO_SOUND_OUTPUTS})
