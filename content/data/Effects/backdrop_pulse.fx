# The menu backdrop's glowing crate: lit as "backdrop.fx" lights, with a red
# glow that pulses with time.
texture tex0
float time

vertex sunlit {
  void main() {
    StandardVertex();
    vec3 towardSun = normalize(vec3(0.4, -0.3, 0.85));
    float facing = max(dot(normalize(WorldNormal()), towardSun), 0.0);
    v_Diffuse.rgb = clamp(v_Diffuse.rgb + vec3(0.55, 0.55, 0.5) * facing, 0.0, 1.0);
  }
}

fragment pulse {
  void main() {
    float glow = 0.5 + 0.5 * sin(time * 3.0);
    vec4 colour = texture(tex0, v_Tex0) * v_Diffuse;
    o_Colour = Finish(vec4(colour.rgb + vec3(0.6, 0.1, 0.0) * glow, colour.a));
  }
}

technique main {
  pass {
    vertex sunlit
    fragment pulse
  }
}
