#!/usr/bin/env bash
# Plays as a player does, through the X server in $DISPLAY (xdotool): in a
# mission it drives with the arrow keys, aims and fires with the mouse, and
# now and then pauses with Esc and resumes with Esc a moment later. It reads
# the game's log to know where the game stands.
#
# Beside a plan (the plan runs the menus and the result) it presses nothing
# while a screen other than the mission's is up. Alone ("alone" and a number
# of missions) it plays the menus itself by clicking their buttons: skips the
# clip, starts a new easy game, buys armour, starts mission 1, tries it again
# each time it is lost (a new game after a won one), and after that many
# missions quits from the result and the menu.
#
# Usage: x_player.sh <the game's output> <the game's pid> <seed> [alone <missions>]
# The game's window is the one named "Kordavan" on the display: one game a
# display.
set -u
out="$1"
pid="$2"
RANDOM="$3"
alone="${4:-}"
missions="${5:-5}"

# Where the game stands: the last of these lines in its log.
state() {
  grep -aoE 'main: (level[0-9]+ begins|paused|resumed|mission [0-9]+ (lost|complete)|the level was left|the menu shows)' \
    "$out" | tail -n 1
}
in_mission() { case "$(state)" in *begins | *resumed) return 0 ;; esac; return 1; }
running() { kill -0 "$pid" 2>/dev/null; }
# Waits up to the given tenths of a second (30 unless given) for the state
# to end with the text.
await() {
  local i
  for i in $(seq "${2:-30}"); do
    case "$(state)" in *"$1") return 0 ;; esac
    running || return 1
    sleep 0.1
  done
  return 1
}
# How many lines of the log hold the text.
seen() { grep -ac -- "$1" "$out"; }
# Waits up to a minute for more lines holding the text than the count given.
await_more() {
  local i
  for i in $(seq 600); do
    [ "$(seen "$1")" -gt "$2" ] && return 0
    running || return 1
    sleep 0.1
  done
  echo "x_player: no new \"$1\" within a minute"
  return 1
}
# A number of seconds between the two given tenths.
tenths() { awk -v t="$(($1 + RANDOM % ($2 - $1 + 1)))" 'BEGIN { printf "%.1f", t / 10 }'; }
# Clicks the middle of a button of a screen laid out for 640x480: x y w h.
# The game moves its own cursor by the mouse's motion (the pointer is held
# in the window), and stops it at the window's edges: the mouse goes far up
# and left first, then as far as the button from the corner (at the mouse
# speed a new game folder has), in small steps as a hand moves it (a long
# jump of the pointer may be taken for the pointer being put back in the
# window, and lost). The button is held a moment, as a finger holds it.
click() {
  local i x=$(($1 + $3 / 2)) y=$(($2 + $4 / 2))
  for i in 1 2 3; do
    xdotool mousemove_relative -- -800 -800
    sleep 0.1
  done
  for i in $(seq 10); do
    xdotool mousemove_relative -- $((x / 10 + (i <= x % 10))) $((y / 10 + (i <= y % 10)))
    sleep 0.03
  done
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}

window=""
for _ in $(seq 600); do
  window="$(xdotool search --name '^Kordavan$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  running || exit 0
  sleep 0.1
done
[ -n "$window" ] || { echo "no window"; exit 0; }
xdotool windowfocus --sync "$window" 2>/dev/null
pauses=0
keys=(Up Up Up Left Right Down)

# One action of a player in a running mission.
play_a_moment() {
  case $((RANDOM % 5)) in
    0 | 1)
      xdotool key Escape
      if await paused; then
        sleep "$(tenths 0 15)"
        # The mission may have ended meanwhile: Esc then goes to its result.
        [ "$(state)" = "main: paused" ] && xdotool key Escape && await resumed && pauses=$((pauses + 1))
      fi
      ;;
    2 | 3)
      local key="${keys[RANDOM % ${#keys[@]}]}"
      xdotool keydown "$key"
      sleep "$(tenths 2 15)"
      xdotool keyup "$key"
      ;;
    4)
      xdotool mousemove_relative -- $((RANDOM % 161 - 80)) $((RANDOM % 121 - 60)) click 1
      ;;
  esac
  sleep "$(tenths 0 5)"
}

if [ "$alone" != alone ]; then
  while running; do
    if in_mission; then
      play_a_moment
    else
      sleep 0.2
    fi
  done
  echo "x_player: $pauses pauses through X"
  exit 0
fi

# Alone: the menus too. A screen that does not answer ends the play: the
# game is asked to close (the soak counts the play as not played through).
give_up() {
  echo "x_player: gave up: $1"
  kill -TERM "$(xdotool getwindowpid "$window" 2>/dev/null)" 2>/dev/null
  exit 0
}
# Clicks a button (x y w h) until the log shows one more line holding the
# text, five tries at most: a screen may not take clicks the moment it is up.
click_for() {
  local text="$1" n try i
  shift
  n=$(seen "$text")
  for try in 1 2 3 4 5; do
    click "$@"
    for i in $(seq 30); do
      [ "$(seen "$text")" -gt "$n" ] && return 0
      running || return 1
      sleep 0.1
    done
  done
  echo "x_player: no new \"$text\" after five clicks at $*"
  return 1
}

# From the menu that comes after the given count of menus shown.
new_game() {
  await_more "main: the menu shows" "$1" || return 1
  sleep 1
  click_for "main: easy or normal?" 200 86 240 40 || return 1 # New game
  click_for "shop: mission 1" 200 166 240 44 || return 1      # Easy
  click_for "shop: cat_armor" 16 234 120 26 || return 1       # Armour
  click_for "shop: item2" 146 114 240 26 || return 1          # the second armour
  click_for "shop: buy" 16 436 84 28 || return 1              # Buy
  click_for "begins" 532 436 96 28                            # Start
}

await_more "is ready" 0 || give_up "the opening clip never came"
sleep 1
xdotool key space
new_game 0 || give_up "no new game"
played=0
while running; do
  if in_mission; then
    play_a_moment
    continue
  fi
  case "$(state)" in
    *lost | *complete)
      played=$((played + 1))
      sleep "$(tenths 10 25)"
      if [ "$played" -ge "$missions" ]; then
        if [ "$(state)" != "main: the menu shows" ]; then
          click_for "main: the menu shows" 200 306 240 44 || give_up "the result did not quit" # Quit, to the menu
        fi
        sleep 1
        click_for "main: chosen quit" 200 362 240 40 || give_up "the menu did not quit" # Quit the game
        break
      elif [ "$(state)" = "main: mission 1 lost" ]; then
        click_for "begins" 200 250 240 44 || give_up "no new try" # Try again
      elif [ "$(state)" = "main: the menu shows" ]; then
        played=$((played - 1)) # the menu's own turn counts it
      else
        n=$(seen "main: the menu shows")
        xdotool key Escape # the result, to the menu
        new_game "$n" || give_up "no new game after a won mission"
      fi
      ;;
    *"the menu shows")
      # An Esc meant for the mission came as it ended, and the result quit.
      played=$((played + 1))
      if [ "$played" -ge "$missions" ]; then
        click_for "main: chosen quit" 200 362 240 40 || give_up "the menu did not quit" # Quit the game
        break
      fi
      new_game "$(($(seen "main: the menu shows") - 1))" || give_up "no new game from the menu"
      ;;
    *) sleep 0.2 ;;
  esac
done
echo "x_player: $played missions, $pauses pauses through X"
