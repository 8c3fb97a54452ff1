# What an effect that does not build is drawn with: flat magenta, unlit.
technique main {
  pass {
    fragment error_colour
  }
}

fragment error_colour {
  void main() { o_Colour = Finish(vec4(1.0, 0.0, 1.0, 1.0)); }
}
