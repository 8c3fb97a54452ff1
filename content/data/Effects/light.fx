# Glowing light: plasma clouds and balls, fire and flashes. The texture
# times the vertex colour (whose alpha fades the glow in and out) is added
# onto what lies behind it, so overlapping glows brighten each other. Hidden
# by what stands in front, hiding nothing itself, both sides drawn.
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
