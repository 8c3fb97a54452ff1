# A dark mark on the menu backdrop's ground (the campfire's scorch): black
# where the texture is opaque, as the decals draw their marks.
texture tex0

fragment mark {
  void main() {
    o_Colour = Finish(vec4(0.0, 0.0, 0.0, texture(tex0, v_Tex0).a));
  }
}

technique main {
  pass {
    vertex unlit
    fragment mark
    lighting off
    zwrite off
    cull none
    blend srcalpha invsrcalpha
  }
}
