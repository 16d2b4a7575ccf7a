# Sourced by the window tests: exits 77 (skipped) when Xvfb or xdotool is missing. Defines
# start_virtual_display, which starts a virtual X display ($xvfb_pid, its files in $scratch;
# exit 77 when it cannot start) and exports DISPLAY for SDL's X11 driver, with the leak
# suppression for SDL's session bus.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
virtual_display_dir=$(dirname "${BASH_SOURCE[0]}")

start_virtual_display() {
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
  export LSAN_OPTIONS="suppressions=$virtual_display_dir/window_lsan.supp:print_suppressions=0"
}
