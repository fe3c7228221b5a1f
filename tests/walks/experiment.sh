#!/usr/bin/env bash
# Puts an experiment named Maze into the walk's data folder and names it the
# one in use at the next start: recording and the file configuration need an
# experiment, and the window has no command yet that makes one. The
# experiment files are the test data's (written by the program's own
# encoders); the master overlay's settings are the file the walk saved as
# settings.bnst in its folder (File > Save Settings As... in a first run), so
# that the overlay holds the defaults a new experiment starts with.
set -euo pipefail
folder="$WALK_CONFIG/VantorData/Maze"
mkdir -p "$folder/Overlays/0" "$folder/Results"
for ext in bnxf bnif bnov; do
  cp "$WALK_ROOT/tests/data/experiments/golden.$ext" "$folder/Maze.$ext"
done
cp "$WALK_DIR/settings.bnst" "$folder/Overlays/0/Maze.bnst"
chmod u+w "$folder"/Maze.* "$folder/Overlays/0/Maze.bnst"
ini="$WALK_CONFIG/brennot_frame.ini"
if [ -f "$ini" ] && grep -q '^\[Frame\]' "$ini"; then
  sed -i '/^CurrentExperiment=/d; s/^\[Frame\]$/[Frame]\nCurrentExperiment=Maze/' "$ini"
else
  printf '[Frame]\nCurrentExperiment=Maze\n' >>"$ini"
fi
