# The ground: the level's colour map (tex0, once across the whole level)
# times two detail layers (tex1 and tex2, once per tile, shifted by half a
# texture on some tiles so the repeat does not show), lit by the sun.
texture tex0
texture tex1
texture tex2

fragment land {
  void main() {
    vec4 colour = texture(tex0, v_Tex0);
    vec4 detail = texture(tex1, v_Tex1) * texture(tex2, v_Tex1 * 3.0) * 4.0;
    // The sun shades the ground, but never below half its own colour.
    vec3 light = 0.55 + 0.45 * clamp(v_Diffuse.rgb, 0.0, 1.0);
    o_Colour = Finish(vec4(colour.rgb * detail.rgb * light, 1.0));
  }
}

technique main {
  pass {
    fragment land
  }
}
