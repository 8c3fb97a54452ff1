# The menu backdrop's signposts: the sprite sheet's picture as it is
# (whatever colour the model loader gave the vertices), blended by alpha,
# unlit, both sides, hidden by what stands in front but hiding nothing.
texture tex0

fragment picture {
  void main() {
    o_Colour = Finish(texture(tex0, v_Tex0));
  }
}

technique main {
  pass {
    vertex unlit
    fragment picture
    lighting off
    zwrite off
    cull none
    blend srcalpha invsrcalpha
  }
}
