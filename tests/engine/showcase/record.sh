#!/bin/sh
# record.sh -- records the golden tests of the showcase game again: every
# demo/showcase/tests/PROJECT/NAME.keys is played headless in the built
# installation folder, recorded to NAME.rep, and the dump its replay ends
# with is written to NAME.dump. Run after a deliberate change of the game.
#   sh tests/engine/showcase/record.sh [BUILD-INSTALLATION-FOLDER]
set -e
src=$(cd "$(dirname "$0")/../../.." && pwd)
tree=${1:-$src/build/zelko}
cd "$tree"
for keys in "$src"/demo/showcase/tests/*/*.keys; do
  project=$(basename "$(dirname "$keys")")
  name=$(basename "$keys" .keys)
  out=$(dirname "$keys")/$name
  ./engine.dll --headless --project "projects/showcase/$project.prj" --steps 900 --keys "$keys" \
    --record "$out.rep" 2>/dev/null
  ./engine.dll --headless --project "projects/showcase/$project.prj" --replay "$out.rep" \
    --dump "$out.dump" 2>/dev/null
  echo "$project/$name: $(grep -E '^(steps|exit)' "$out.dump" | tr '\n' ' ')"
done
