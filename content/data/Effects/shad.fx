# Shadows on layer 16: the objects flattened onto the ground by the layer's
# shadow matrix. The ground is drawn after them (layer 18), so a shadow
# cannot be painted here: it marks the pixels it covers in the stencil, and
# the same shapes drawn again after the ground (shade.fx, layer 19) darken
# the marked ground. Shadows that overlap mark a pixel once and darken it
# once.
technique main {
  pass {
    lighting off
    zwrite off
    colourwrite off
    cull none
    stencil mark 1
    fragment shadow
  }
}

fragment shadow {
  void main() { o_Colour = Finish(vec4(0.0, 0.0, 0.0, 1.0)); }
}
