#!/usr/bin/env bash
# setup.sh -- prepares a Debian 12 machine, builds the engine (32-bit) and the
# editor (64-bit) trees, lays out the installation folder build/zelko/, and
# runs the main job or every test.
#
#   bash setup.sh run     set up, build, open the editor on the demo project
#   bash setup.sh test    set up, build, run every test
#   bash setup.sh build   set up and build only
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  g++-multilib cmake ninja-build pkgconf:i386
  libsdl2-dev:i386 libopenal-dev:i386 libenet-dev:i386 libepoxy-dev:i386 libgtest-dev:i386
  libassimp-dev:i386 libstb-dev:i386 libx11-dev:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386 libegl-mesa0:i386
  liblua5.4-dev:i386 libluajit-5.1-dev:i386
  libavformat-dev:i386 libavcodec-dev:i386 libswscale-dev:i386 libswresample-dev:i386 libavutil-dev:i386
  qt6-base-dev libgtest-dev xvfb xauth xdotool fonts-dejavu-core python3 bc
  clang-14 libclang-rt-14-dev
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

deps() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    NEED_UPDATE=1
  fi
  local missing=()
  for p in "${PACKAGES[@]}"; do
    local name=${p%%:*} arch=${p#*:}
    [ "$arch" = "$p" ] && arch=""
    local q=$name; [ -n "$arch" ] && q="$name:$arch"
    if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

build() {
  cmake --preset i386 >/dev/null
  cmake --build --preset i386
  if [ -f editor/CMakeLists.txt ]; then
    cmake --preset amd64 >/dev/null
    cmake --build --preset amd64
  fi
}

run_tests() {
  ctest --preset i386
  # The showcase game built by the Compiler into build/crystalrun/.
  cmake --build --preset i386 --target showcase_game
  if [ -f editor/CMakeLists.txt ]; then
    ctest --preset amd64
  fi
  # Every fuzz target for a short while, in parallel (docs/fuzzing.md).
  bash tests/fuzz/run.sh all "${FUZZ_SECONDS:-20}"
}

# A display the editor can open: a set DISPLAY must also answer (a stale
# one, as left over in a remote shell, would only make the editor abort).
# The editor opens on an X display (the xcb platform of qt6-base; Wayland
# desktops provide one through Xwayland) that answers.
display_ready() {
  [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1
}

main_job() {
  local root=build/zelko
  local project="$PWD/$root/projects/showcase/title.prj"
  if [ -x "$root/zelko" ] && display_ready; then
    cd "$root" && exec ./zelko "$project"
  fi
  if [ -n "${DISPLAY:-}" ]; then
    echo "setup: the display $DISPLAY does not answer; driving the showcase's first level headless in the engine instead"
  else
    echo "setup: no display here; driving the showcase's first level headless in the engine instead"
  fi
  echo "setup: the state it reaches is written to $root/temp/showcase-state.txt"
  cd "$root" && exec ./engine.dll --headless --project projects/showcase/level1.prj --steps 600 \
    --keys projects/showcase/tests/level1/drive.keys --dump temp/showcase-state.txt
}

# Sourced (by the tests): the functions only.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then return 0; fi

case "${1:-build}" in
  deps) deps ;;
  build) deps; build ;;
  test) deps; build; run_tests ;;
  run) deps; build; main_job ;;
  *) echo "usage: bash setup.sh run|test|build|deps" >&2; exit 2 ;;
esac
