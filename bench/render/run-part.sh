#!/usr/bin/env bash
# bench/render/run-part.sh BUILD -- one round of the rendering figures with
# Mesa's software renderer on SDL's offscreen display: the draw-frame time of
# a generated scene (253 lit, textured visuals of 512 triangles, a camera and
# two lights, 640 x 480) with a CRC of its picture, the same for scenes of
# 16, 64 and 128 visuals (frame time against triangles), and the time from
# the start of a test run to its first frame, for that scene and for the demo
# project. Works in a fresh copy of the installation folder. Prints "BENCH ..."
# lines for bench/run.sh.
#   ZELKO_BENCH_ROUND=N    round number printed with the figures (default 1)
#   ZELKO_ROOT_DIR=DIR     installation folder (default: the one built with BUILD)
set -euo pipefail
B=${1:?usage: run-part.sh BUILD}
PROG="$(cd "$B" && pwd)/bench/render/bench_render"
[ -x "$PROG" ] || { echo "run-part.sh: $PROG is not built" >&2; exit 1; }
ROOT=${ZELKO_ROOT_DIR:-$("$PROG" root)}
ROUND=${ZELKO_BENCH_ROUND:-1}
WORK=$(mktemp -d /tmp/zelko_bench_render_XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cp -r "$ROOT/." "$WORK/"
cd "$WORK"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
"$PROG" generate >/dev/null

# The value of key in a FIGURES line.
figure() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }

for scene in bench16 bench64 bench128 bench; do
  [ -f "projects/bench/$scene.prj" ] || continue
  line=$("$PROG" frames "projects/bench/$scene.prj" 60 2>/dev/null | grep '^FIGURES')
  rm -f quality.dat
  visuals=${scene#bench}; visuals=${visuals:-253}
  name=render_draw_frame; [ "$scene" = bench ] || name=render_frame_$visuals
  echo "BENCH $name zelko seconds=$(figure "$line" frame_s) checksum=$(figure "$line" checksum) round=$ROUND" \
       "fps=$(figure "$line" fps) visuals=$visuals triangles=$(( visuals * 512 )) size=640x480 renderer=$(figure "$line" renderer)"
done

# The first picture shown: on the offscreen display, and on a virtual X
# display without a window manager (Xvfb), full-screen as a test run from the
# editor starts; "seconds" is from the program's start, which the editor's F5
# is a few milliseconds before.
first() {
  local project=$1 name=$2 l f
  shift 2
  l=$("$@" "$PROG" first "projects/$project.prj" 2>/dev/null | grep '^FIGURES')
  rm -f quality.dat
  f=$(figure "$l" from_program_start_s)
  [ -n "$f" ] || return 0
  echo "BENCH $name zelko seconds=$f checksum=00000000 round=$ROUND run_start_to_first_frame_s=$(figure "$l" first_frame_s)" \
       "program_start_to_first_frame_s=$f"
}
first bench/bench render_first_frame_bench env
first demo/demo render_first_frame_demo env
if command -v xvfb-run >/dev/null; then
  first demo/demo render_first_frame_demo_x11 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    env SDL_VIDEODRIVER=x11
fi
