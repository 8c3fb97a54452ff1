# The glows round the menu backdrop's lamp: the texture, tinted the lamp's
# orange, added onto what lies behind it.
texture tex0

fragment glow {
  void main() {
    vec4 picture = texture(tex0, v_Tex0) * v_Diffuse;
    o_Colour = Finish(vec4(picture.rgb * vec3(1.0, 0.69, 0.38), picture.a));
  }
}

technique main {
  pass {
    vertex unlit
    fragment glow
    lighting off
    zwrite off
    cull none
    blend srcalpha one
  }
}
