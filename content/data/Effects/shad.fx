# Shadows on layer 16: the objects flattened onto the ground by the layer's
# shadow matrix, drawn as translucent black without touching the depth buffer.
technique main {
  pass {
    lighting off
    zwrite off
    cull none
    blend srcalpha invsrcalpha
    fragment shadow
  }
}

fragment shadow {
  void main() { o_Colour = Finish(vec4(0.0, 0.0, 0.0, 0.5)); }
}
