# Interface screens and every 2-D quad (layer 195 and above): vertex colour
# times tex0, blended by alpha, no lighting, no depth, both sides drawn.
# Pictures on the screen clamp at their edges: a full-screen picture's top
# and left rows never take colour from its opposite edge.
texture tex0

technique main {
  pass {
    vertex unlit
    lighting off
    zenable off
    zwrite off
    cull none
    blend srcalpha invsrcalpha
    address clamp
  }
}
