# The ground: the level's colour map (tex0, once across the whole level)
# times the tile's detail (tex1, once per tile, shifted by half a texture on
# some tiles so the repeat does not show), lit by the sun. The detail holds
# its two layers already multiplied, at half strength; tex2, the pebble
# layer alone, is not read: every texture read is paid over the whole screen
# on a software rasteriser.
texture tex0
texture tex1
texture tex2

fragment land {
  void main() {
    // The colour map is always seen magnified (1.3 texels a unit): its top
    // level, without working out a level of detail per pixel.
    vec4 colour = textureLod(tex0, v_Tex0, 0.0);
    vec4 detail = texture(tex1, v_Tex1) * 2.0;
    // The sun shades the ground, but never below half its own colour.
    vec3 light = 0.55 + 0.45 * clamp(v_Diffuse.rgb, 0.0, 1.0);
    o_Colour = Finish(vec4(colour.rgb * detail.rgb * light, 1.0));
  }
}

// The shadows darken it afterwards (shad.fx marks, shade.fx halves).
technique main {
  pass {
    fragment land
  }
}
