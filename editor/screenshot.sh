#!/usr/bin/env bash
# screenshot.sh -- takes docs/editor.png: the editor with a project open,
# drawn under Xvfb by the editor's own --screenshot option, and the pictures
# of the newer commands: docs/editor-add-element.png (Edit > Add Element),
# docs/editor-undo.png (the Edit menu after a change), docs/editor-new-project.png.
#   bash editor/screenshot.sh [installation folder] [project]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath "${1:-build/zelko}")
project=$(realpath "${2:-$root/projects/demo/demo.prj}")
out="$PWD/docs/editor.png"
cd "$root"
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb ./zelko "$project" --screenshot "$out"
echo "screenshot: $out"
for show in add-element undo new-project; do
  shot="$(dirname "$out")/editor-$show.png"
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" env QT_QPA_PLATFORM=xcb ./zelko "$project" \
    --screenshot "$shot" --show "$show"
  echo "screenshot: $shot"
done
