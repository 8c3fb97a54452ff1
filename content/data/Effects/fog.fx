# The fog walls round a level's edge: the fog texture's own colour laid over
# what is behind it, from both sides, without hiding what stands behind.
texture tex0

fragment fog {
  void main() {
    o_Colour = Finish(texture(tex0, v_Tex0));
  }
}

technique main {
  pass {
    fragment fog
    cull none
    zwrite off
    blend srcalpha invsrcalpha
  }
}
