# The shadow of a surface with holes: like shad.fx, translucent black on the
# ground, but the holes of tex0 stay holes in the shadow too.
texture tex0

technique main {
  pass {
    lighting off
    zwrite off
    cull none
    blend srcalpha invsrcalpha
    alphatest 128
    fragment holeyShadow
  }
}

fragment holeyShadow {
  void main() { o_Colour = Finish(vec4(0.0, 0.0, 0.0, 0.5 * step(0.5, texture(tex0, v_Tex0).a))); }
}
