#!/usr/bin/env bash
# Builds the fuzz programs of the file readers (build-fuzz, clang with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer), gathers their
# seeds from the demo content, and runs every program for a while.
#
#   tools/fuzz.sh [seconds] [target...]
#
# seconds: how long each program runs (default 5); targets: names such as
# fuzz_image (default: all). Up to KORDAVAN_FUZZ_JOBS programs (default 4)
# run at once. The seeds come from content/data and the ordinary build's demo
# folder (build/game, made by tools/test.sh first); what the programs find
# worth keeping grows build-fuzz/corpus/<target>, and an input that breaks
# a reader is written to build-fuzz/findings/<target>/ and fails the run.
# A program run by hand works in a scratch folder of its own (in /dev/shm
# when there is one): give it absolute paths, as
#   build-fuzz/tests/fuzz/fuzz_image "$PWD/build-fuzz/corpus/fuzz_image" -runs=100000
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-5}"
shift || true
fuzz_dir="$root/build-fuzz"
game_dir="${KORDAVAN_FUZZ_GAME_DIR:-$root/build/game}"
jobs="${KORDAVAN_FUZZ_JOBS:-4}"
export KORDAVAN_FUZZ_GAME_DIR="$game_dir"

CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORDAVAN_FUZZ=ON >/dev/null
cmake --build "$fuzz_dir" -j "$jobs"

# Seeds: the files each reader meets in the demo game, with the selector byte
# in front where a program's first byte picks what the rest is.
corpus="$fuzz_dir/corpus"
seed() {  # seed <target> <name> <file> [selector byte, octal]
  local target="$1" name="$2" file="$3" selector="${4:-}"
  [ -f "$file" ] || return 0
  mkdir -p "$corpus/$target"
  if [ -n "$selector" ]; then
    { printf "\\$selector"; cat "$file"; } >"$corpus/$target/seed-$name"
  else
    cp "$file" "$corpus/$target/seed-$name"
  fi
}
seed_text() {  # seed_text <target> <name> <text>
  mkdir -p "$corpus/$1"
  printf '%b' "$3" >"$corpus/$1/seed-$2"
}

data="$root/content/data"
gdata="$game_dir/Data"
seed fuzz_archive game1 "$gdata/game1.dat"
for f in "$data"/*.dat "$data"/strings.txt "$data"/Effects/*.fx "$data"/Meshes/*.rdf "$data"/Levels/*; do
  seed fuzz_line_reader "$(basename "$f")" "$f" 073
done
seed_text fuzz_settings config "screenWidth = 640\r\nscreenHeight = 480\r\nscreenBPP = 16\r\nfullScreen = 0\r\nfrequency = 22050\r\nsoundVolume = 0.5\r\nbrightness = 0.5\r\ndifficulty = 0\r\n"
i=0
for t in w_info.dat m_info.dat b_info.dat sw_info.dat e_info.dat a_info.dat d_info.dat strings.txt shop.dat player.dat coeff.dat; do
  seed fuzz_data_tables "$t" "$data/$t" "$(printf '%03o' "$i")"
  i=$((i + 1))
done
for f in "$data"/Levels/*; do seed fuzz_mission "$(basename "$f")" "$f"; done
seed fuzz_enemies enemies "$data/enemies.dat"
# Twelve rows of a name and a score, as the game writes its table.
scores=""
for n in 1 2 3 4 5 6 7 8 9 10 11 12; do scores+="\x06\x00\x00\x00PLAYER\x$(printf '%02x' $((n * 10)))\x00\x00\x00"; done
seed_text fuzz_scores table "$scores"
# A saved game of mission 2 as the game writes it before scrambling: title,
# money, mission, the car's eleven items (charges a number), score, flag.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
text() { printf '%s%s' "$(le32 ${#1})" "$1"; }
save="$(text "MISSION 02 - 14:05, 13/12/2026")$(le32 1500)$(le32 2)$(text mgun)$(text shotgun)$(text "")"
save+="$(text laser)$(text "")$(text bamper1)$(text engine1)$(text armor1)$(text "")$(le32 0)$(text mine)$(le32 350)$(le32 0)"
seed_text fuzz_save_game mission2 "$save"
for f in "$gdata"/Sounds/*.wav; do seed fuzz_wave "$(basename "$f")" "$f"; done
for f in "$gdata"/Textures/*; do seed fuzz_image "$(basename "$f")" "$f"; done
# A 4x4 DXT1 texture and a 4x4 masked 32-bit one.
dds_header() {  # dds_header <pixel flags> <fourcc or bit count> <masks>
  printf 'DDS \x7c\x00\x00\x00\x07\x10\x02\x00\x04\x00\x00\x00\x04\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00'
  head -c 44 /dev/zero
  printf '\x20\x00\x00\x00%b%b' "$1" "$2"
  head -c 20 /dev/zero
}
mkdir -p "$corpus/fuzz_dds" "$corpus/fuzz_image"
{ dds_header '\x04\x00\x00\x00' 'DXT1\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'; printf '\xff\xff\x00\x00\x1b\x1b\x1b\x1b'; } | head -c 136 >"$corpus/fuzz_dds/seed-dxt1"
{ dds_header '\x41\x00\x00\x00' '\x00\x00\x00\x00\x20\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00\x00\x00\x00\xff'; head -c 64 /dev/urandom; } | head -c 192 >"$corpus/fuzz_dds/seed-rgba"
cp "$corpus/fuzz_dds/seed-dxt1" "$corpus/fuzz_image/seed-dxt1.dds"
for f in "$data"/Effects/*.fx; do seed fuzz_effect "$(basename "$f")" "$f"; done
for f in "$gdata"/Meshes/*.msh; do seed fuzz_mesh "$(basename "$f")" "$f" 000; done
for f in "$gdata"/Meshes/*.p3d; do seed fuzz_mesh "$(basename "$f")" "$f" 001; done
for f in "$gdata"/Meshes/*.frm; do seed fuzz_frames "$(basename "$f")" "$f"; done
for f in "$data"/Meshes/*.rdf; do seed fuzz_model "$(basename "$f")" "$f" 024; done
for f in "$gdata"/Animations/*; do seed fuzz_animation "$(basename "$f")" "$f"; done
seed_text fuzz_texture_animation anim "anim;4,2,12.5"
seed_text fuzz_texture_animation flick "flick;3,40,255"
seed_text fuzz_texture_animation move "movingtex;0.25,-0.5"
seed_text fuzz_texture_animation fade "fade;2"
i=0
for t in particles.dat spots.dat particlesystems.dat flames.dat; do
  seed fuzz_particles "$t" "$data/$t" "$(printf '%03o' "$i")"
  i=$((i + 1))
done
seed fuzz_sound_list sounds "$data/Sounds/Sounds.dat"
seed fuzz_script_list list "$data/Scripts/list.dat"
seed fuzz_bindings actions "$root/content/data/DefaultActions.cfg"
# Pattern seeds: the selector byte (function and arguments), the pattern's
# length, the pattern, the text.
seed_text fuzz_patterns capture '\000\005(%w+)hello world'
seed_text fuzz_patterns lazy '\003\006%s*(.-)  key = value  '
seed_text fuzz_patterns balance '\002\013%b()%f[%a]x(a(b)c)d'
seed_text fuzz_patterns plain '\204\003.-bfind aaaab plain'
seed fuzz_url_file shipped "$root/content/game/play.url"
seed_text fuzz_url_file link "[InternetShortcut]\r\nURL=https://example.org/\r\n"
seed fuzz_fonts list "$gdata/Fonts/fonts.dat" 000
for f in "$gdata"/Fonts/*.fnt; do seed fuzz_fonts "$(basename "$f")" "$f" 001; done
for f in "$gdata"/Interface/*.int; do seed fuzz_interface "$(basename "$f")" "$f"; done
# A staircase of 400 windows, each a pixel lower and to the right of the one
# before, all cut from the opaque block of the menu's button face: every
# window lies under all those after it.
stair='none\r\nmainmenu.tga,1024,512\r\nlight,off,0,0,0,0,0,0,plain\r\n'
for i in $(seq 0 399); do stair+="window\\r\\nw$i $i,$i,640,480,312,0,200,30\\r\\n"; done
seed_text fuzz_interface staircase "$stair"
for f in "$gdata"/Levels/*.lvl; do seed fuzz_level_file "$(basename "$f")" "$f"; done
seed fuzz_ai_files kinds "$data/ai.dat" 000
for f in "$data"/Ai/*.atk; do seed fuzz_ai_files "$(basename "$f")" "$f" 001; done
seed fuzz_weapons weapons "$data/weapons.dat"
# Each shot line on its own as well: small inputs run many times faster than
# the whole table, and the fuzzer grows them from there.
mkdir -p "$corpus/fuzz_weapons"
grep -v -e '^//' -e '^[[:space:]]*$' "$data/weapons.dat" | while IFS= read -r line; do
  printf '%s\n' "$line" >"$corpus/fuzz_weapons/seed-line-${line%% *}"
done
for f in "$root"/tests/autoplay/*.plan; do seed fuzz_autoplay_plan "$(basename "$f")" "$f"; done
if [ -x "$root/build/tools/makeclip/kordavan_makeclip" ] && [ ! -f "$corpus/fuzz_video/seed-small.mpg" ]; then
  mkdir -p "$corpus/fuzz_video"
  "$root/build/tools/makeclip/kordavan_makeclip" "$corpus/fuzz_video/seed-small.mpg" 1 32 32
fi

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for program in "$fuzz_dir"/tests/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program")")
  done
fi

# Limits every input must stay within: ten seconds of work, and no block of
# more than 512 MiB (2 GiB for the pictures of images, clips and models,
# whose largest allowed texture is 1 GiB).
run_one() {
  local target="$1"
  local malloc=512
  case "$target" in fuzz_image | fuzz_dds | fuzz_video | fuzz_model) malloc=2048 ;; esac
  # The shot table's inputs cost a model, a material and a launch per line:
  # 2 KiB holds a dozen of its longest lines, enough for a shot and the whole
  # chain of names it fires (impact, explosion, sparks, debris, scorch), and
  # every line form and shot kind fits many times over.
  local max_len=65536
  case "$target" in fuzz_weapons) max_len=2048 ;; esac
  mkdir -p "$corpus/$target" "$fuzz_dir/findings/$target"
  "$fuzz_dir/tests/fuzz/$target" "$corpus/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 \
    -malloc_limit_mb="$malloc" -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$fuzz_dir/findings/$target/" \
    >"$fuzz_dir/findings/$target.log" 2>&1
}

failed=()
running=0
pids=()
names=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=("$!")
  names+=("$target")
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait "${pids[0]}" || failed+=("${names[0]}")
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
    running=$((running - 1))
  fi
done
for index in "${!pids[@]}"; do
  wait "${pids[$index]}" || failed+=("${names[$index]}")
done

for target in "${targets[@]}"; do
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz_dir/findings/$target.log" | grep -o '[0-9]*$' || echo 0)"
  echo "$target: ${runs:-0} inputs in ${seconds} s"
done
if [ "${#failed[@]}" -ne 0 ]; then
  for target in "${failed[@]}"; do
    echo "== $target found a fault:"
    tail -n 60 "$fuzz_dir/findings/$target.log"
  done
  echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
  exit 1
fi
echo "fuzz: ${#targets[@]} passed, 0 failed"
