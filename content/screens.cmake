# The interface screens: for each description in content/screens, its
# texture in Data/Textures and its screen file in Data/Interface. Labels are
# centred with the fonts' metrics, so the fonts come first.
file(GLOB SCREEN_DESCRIPTIONS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.screen)
set(SCREEN_OUTPUTS)
foreach(description ${SCREEN_DESCRIPTIONS})
  get_filename_component(screen ${description} NAME_WE)
  set(outputs ${GAME_DIR}/Data/Textures/${screen}.tga ${GAME_DIR}/Data/Interface/${screen}1024.int)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND kordavan_screengen ${description} ${GAME_DIR}/Data
    DEPENDS kordavan_screengen ${description} ${FONT_OUTPUTS}
    COMMENT "Painting the screen ${screen}"
    VERBATIM)
  list(APPEND SCREEN_OUTPUTS ${outputs})
endforeach()
add_custom_target(demo_screens ALL DEPENDS ${SCREEN_OUTPUTS})
