# "Smooth" interface screens (the ninth field of a screen's light line): like
# interface.fx, but lit, so that the screen's own light (and the ambient
# light) shades its quads. Blended by alpha, no depth, both sides drawn.
# Pictures on the screen clamp at their edges: a full-screen picture's top
# and left rows never take colour from its opposite edge.
texture tex0

technique main {
  pass {
    lighting on
    zenable off
    zwrite off
    cull none
    blend srcalpha invsrcalpha
    address clamp
  }
}
