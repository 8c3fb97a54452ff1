# Beams and tracer streaks: the texture added onto what lies behind it, seen
# from both sides, hiding nothing behind it (a beam crossing another must not
# cut it off).
texture tex0

technique main {
  pass {
    vertex unlit
    lighting off
    zwrite off
    cull none
    blend srcalpha one
  }
}
