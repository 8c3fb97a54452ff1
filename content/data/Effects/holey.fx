# Surfaces with holes in their texture (fences, grilles, leaves, the fire
# overlays): lit like any surface, but where tex0 is nearly transparent the
# fragment is dropped, so what lies behind shows through and the depth
# buffer keeps the holes.
texture tex0

technique main {
  pass {
    cull none
    alphatest 128
  }
}
