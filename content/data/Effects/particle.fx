# Particles and decals: the texture times the vertex colour (which carries
# the particle's fade and colour keys), blended by alpha, unlit, both sides.
# They hide behind what stands in front but hide nothing themselves, so a
# cloud of them never cuts holes into itself.
texture tex0

technique main {
  pass {
    vertex unlit
    lighting off
    zwrite off
    cull none
    blend srcalpha invsrcalpha
  }
}
