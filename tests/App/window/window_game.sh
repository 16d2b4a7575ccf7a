# Sourced by the window tests after they set orvane and game: starts a virtual X display
# (exits 77, skipped, when Xvfb or xdotool cannot run here), runs the game in a window there
# with its log in $scratch/log, finds its window ($window) and waits for "input: ready".
# Defines wait_for TEXT; the player, the display and $scratch go when the test exits.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
scratch=$(mktemp -d)
xvfb_pid='' player_pid=''
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor.
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
  echo "SKIP: Xvfb could not start:"; cat "$scratch/xvfb.log"; exit 77
fi
export DISPLAY=":$(cat "$scratch/display")" SDL_VIDEODRIVER=x11
# SDL's session-bus connection keeps a block to the end.
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/window_lsan.supp:print_suppressions=0"

"$orvane" "$game" > "$scratch/log" 2>&1 &
player_pid=$!
name=$(basename "$game")
window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$name\$" | head -1)
if [ -z "$window" ]; then
  echo "FAIL: no window named $name"; cat "$scratch/log"; exit 1
fi
wait_for() {
  for _ in $(seq 400); do grep -q -- "$1" "$scratch/log" && return 0; sleep 0.05; done
  echo "FAIL: the game never said '$1'"; cat "$scratch/log"; exit 1
}
wait_for "input: ready"
