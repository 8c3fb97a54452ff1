# Shadows drawn again once the ground is down (layer 19, through the same
# shadow matrix as shad.fx): where a shadow marked the stencil, the ground
# is halved. Each pixel it darkens has its mark cleared, so shadows that
# overlap darken it once; pixels no shadow marked are left alone. Drawing
# the shapes again costs only the pixels in shadow, not the whole ground.
technique main {
  pass {
    lighting off
    zenable off
    zwrite off
    cull none
    stencil equal 1 clear
    blend zero srccolor
    fragment shade
  }
}

fragment shade {
  void main() { o_Colour = Finish(vec4(0.5, 0.5, 0.5, 1.0)); }
}
