# The super weapon's flash: a screen-sized quad of the vertex colour alone,
# drawn over everything with no texture, no lighting and no depth.
technique main {
  pass {
    vertex unlit
    lighting off
    zenable off
    zwrite off
    cull none
  }
}
