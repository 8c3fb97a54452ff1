# The effect every material falls back to when its own file is missing:
# lit by the scene's lights, tex0 times the lit colour.
texture tex0

technique main {
  pass {
  }
}
