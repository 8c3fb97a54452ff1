# The menu backdrop's lit surfaces: tex0 times the lit colour, as
# "_default.fx" draws, with the backdrop's sun added: a white light from
# high up on one side, which the scene's lights (the lamp, the ambient
# light) do not carry.
texture tex0

vertex sunlit {
  void main() {
    StandardVertex();
    vec3 towardSun = normalize(vec3(0.4, -0.3, 0.85));
    float facing = max(dot(normalize(WorldNormal()), towardSun), 0.0);
    v_Diffuse.rgb = clamp(v_Diffuse.rgb + vec3(0.55, 0.55, 0.5) * facing, 0.0, 1.0);
  }
}

technique main {
  pass {
    vertex sunlit
  }
}
