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
# Replays written by hand (a NAME.rep without NAME.keys: the joystick drives,
# whose stick records a key script cannot give) take the checksums of the
# project's fresh recording; then their dumps are written again.
for rep in "$src"/demo/showcase/tests/*/*.rep; do
  base=${rep%.rep}
  [ -f "$base.keys" ] && continue
  dir=$(dirname "$rep")
  project=$(basename "$dir")
  recorded=$(ls "$dir"/*.keys | head -1)
  recorded=${recorded%.keys}.rep
  sums=$(grep -E '^(project-sum|brain-sum) ' "$recorded")
  awk -v sums="$sums" 'BEGIN { n = split(sums, s, "\n") }
       /^project-sum / { print s[1]; next } /^brain-sum / { print s[2]; next } { print }' "$rep" > "$rep.new"
  mv "$rep.new" "$rep"
  ./engine.dll --headless --project "projects/showcase/$project.prj" --replay "$rep" --dump "$base.dump" 2>/dev/null
  echo "$project/$(basename "$base"): $(grep -E '^(steps|exit)' "$base.dump" | tr '\n' ' ')"
done
