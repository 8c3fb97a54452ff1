# The super weapon's flash: a screen-sized quad of the vertex colour alone,
# drawn over everything with no texture, no lighting and no depth. Its
# colour is added to the picture: the quad starts black and fades back to
# black, which must leave the game seen as it is (an opaque quad would black
# the screen out before and after the white), and white saturates it.
technique main {
  pass {
    vertex unlit
    lighting off
    zenable off
    zwrite off
    cull none
    blend one one
  }
}
