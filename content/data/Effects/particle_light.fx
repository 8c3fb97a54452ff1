# Glows of shots and explosions: the texture, tinted by the sprite's colour
# and alpha, added onto the scene; unlit and not hiding what lies behind.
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
