# Bloom, second step: spreads the bright parts up and down. Its result is
# added over the whole screen.
texture tex0

fragment upAndDown {
  void main() {
    vec2 texel = vec2(0.0, 1.0 / float(textureSize(tex0, 0).y));
    vec3 sum = texture(tex0, v_Tex0).rgb * 0.16;
    sum += (texture(tex0, v_Tex0 + texel * 1.5).rgb + texture(tex0, v_Tex0 - texel * 1.5).rgb) * 0.24;
    sum += (texture(tex0, v_Tex0 + texel * 3.5).rgb + texture(tex0, v_Tex0 - texel * 3.5).rgb) * 0.13;
    sum += (texture(tex0, v_Tex0 + texel * 5.5).rgb + texture(tex0, v_Tex0 - texel * 5.5).rgb) * 0.05;
    // How strongly the glow shows over the picture.
    o_Colour = Finish(vec4(sum * 1.1, 1.0));
  }
}

technique {
  pass {
    vertex unlit
    fragment upAndDown
    // A texel that is not black shows at most six texels above and below.
    reach 0 6
    lighting off
    zenable off
    zwrite off
    cull none
  }
}
