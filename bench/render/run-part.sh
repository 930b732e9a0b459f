#!/usr/bin/env bash
# bench/render/run-part.sh BUILD -- rendering figures with Mesa's software
# renderer on SDL's offscreen display: frames per second of draw frame for a
# generated scene (253 lit, textured visuals of 512 triangles, a camera and
# two lights, 640 x 480), and the time from the start of a test run to its
# first frame, for that scene and for the demo project. Works in a fresh
# copy of the installation folder. Prints "BENCH ..." lines.
#   ZELKO_BENCH_REPEATS=N  runs per first-frame figure (default 5)
#   ZELKO_ROOT_DIR=DIR     installation folder (default: the one built with BUILD)
set -euo pipefail
B=${1:?usage: run-part.sh BUILD}
PROG="$(cd "$B" && pwd)/bench/render/bench_render"
[ -x "$PROG" ] || { echo "run-part.sh: $PROG is not built" >&2; exit 1; }
ROOT=${ZELKO_ROOT_DIR:-$("$PROG" root)}
REPEATS=${ZELKO_BENCH_REPEATS:-5}
WORK=$(mktemp -d /tmp/zelko_bench_render_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp -r "$ROOT/." "$WORK/"
cd "$WORK"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
"$PROG" generate >/dev/null

# The value of key in a FIGURES line.
figure() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

line=$("$PROG" frames projects/bench/bench.prj 120 2>/dev/null | grep '^FIGURES')
echo "BENCH render_draw_frame zelko seconds=$(figure "$line" frame_s) checksum=$(figure "$line" checksum)" \
     "fps=$(figure "$line" fps) visuals=253 triangles=$(( 253 * 512 )) size=640x480 renderer=$(figure "$line" renderer)"

for project in bench/bench demo/demo; do
  : > firsts.txt
  : > starts.txt
  for _ in $(seq "$REPEATS"); do
    l=$("$PROG" first "projects/$project.prj" 2>/dev/null | grep '^FIGURES')
    figure "$l" first_frame_s >> firsts.txt
    figure "$l" from_program_start_s >> starts.txt
    rm -f quality.dat
  done
  f=$(median < firsts.txt)
  s=$(median < starts.txt)
  echo "BENCH render_first_frame_${project%%/*} zelko seconds=$f checksum=00000000 first_frame_s=$f" \
       "program_start_to_first_frame_s=$s runs=$REPEATS"
done
