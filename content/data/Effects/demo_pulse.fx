# The demo's glowing crate: tex0, lit, with a red glow that pulses with time.
texture tex0
float time

technique main {
  pass {
    fragment pulse
  }
}

fragment pulse {
  void main() {
    float glow = 0.5 + 0.5 * sin(time * 3.0);
    vec4 colour = texture(tex0, v_Tex0) * v_Diffuse;
    o_Colour = Finish(vec4(colour.rgb + vec3(0.6, 0.1, 0.0) * glow, colour.a));
  }
}
