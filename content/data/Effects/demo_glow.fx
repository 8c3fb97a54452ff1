# Glows around lights: the texture added onto what lies behind it.
texture tex0

technique main {
  pass {
    vertex unlit
    lighting off
    zwrite off
    cull none
    blend srcalpha one
  }
}
