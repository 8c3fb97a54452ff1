# Bloom, first step: keeps what is brighter than the threshold and spreads
# it sideways. Drawn into a 256 x 192 target from the 3-D picture (tex0).
texture tex0

fragment brightSideways {
  // Only the bright parts glow, keeping their colour; the rest becomes
  // black. Brightness is judged as the eye sees it.
  vec3 Bright(vec2 uv) {
    vec3 colour = texture(tex0, uv).rgb;
    float brightness = dot(colour, vec3(0.30, 0.59, 0.11));
    return colour * clamp((brightness - 0.72) / 0.28, 0.0, 1.0);
  }

  void main() {
    vec2 texel = vec2(1.0 / float(textureSize(tex0, 0).x), 0.0);
    // Taps between texel pairs: linear filtering averages each pair.
    vec3 sum = Bright(v_Tex0) * 0.16;
    sum += (Bright(v_Tex0 + texel * 1.5) + Bright(v_Tex0 - texel * 1.5)) * 0.24;
    sum += (Bright(v_Tex0 + texel * 3.5) + Bright(v_Tex0 - texel * 3.5)) * 0.13;
    sum += (Bright(v_Tex0 + texel * 5.5) + Bright(v_Tex0 - texel * 5.5)) * 0.05;
    o_Colour = Finish(vec4(sum, 1.0));
  }
}

technique {
  pass {
    vertex unlit
    fragment brightSideways
    // What the engine may skip: texels no brighter than the threshold give
    // black, and a bright one shows at most six texels either side.
    threshold 0.72
    reach 6 0
    lighting off
    zenable off
    zwrite off
    cull none
  }
}
