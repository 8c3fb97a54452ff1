# The shadow of a surface with holes: marks the ground like shad.fx, but the
# holes of tex0 stay holes in the shadow too (shade.fx, drawing the whole
# shape again, darkens only what was marked).
texture tex0

technique main {
  pass {
    lighting off
    zwrite off
    colourwrite off
    cull none
    alphatest 128
    stencil mark 1
    fragment holeyShadow
  }
}

fragment holeyShadow {
  void main() { o_Colour = Finish(vec4(0.0, 0.0, 0.0, step(0.5, texture(tex0, v_Tex0).a))); }
}
