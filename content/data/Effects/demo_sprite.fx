# Camera-facing sprites and sprite sheets: the texture as it is times the
# vertex colour, blended by alpha, hidden by what stands in front but not
# hiding anything, both sides drawn.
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
