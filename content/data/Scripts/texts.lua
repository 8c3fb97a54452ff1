-- What the screens that put figures into the game's texts share, read by
-- each of them with dofile.

-- A text of the table with its values put in. A text whose "%" signs do not
-- fit its values (a translation's "100%") would stop the screen's script:
-- it is shown as it stands, the values after it.
function FormatText(text, ...)
  local done, result = pcall(string.format, text, unpack(arg, 1, arg.n))
  if done then
    return result
  end
  local parts = { text }
  for i = 1, arg.n do
    parts[i + 1] = tostring(arg[i])
  end
  return table.concat(parts, " ")
end
