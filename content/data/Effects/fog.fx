# The fog walls round a level's edge: the fog texture laid over what is
# behind it, from both sides, without hiding what stands behind.
texture tex0

technique main {
  pass {
    lighting off
    cull none
    zwrite off
    blend srcalpha invsrcalpha
  }
}
