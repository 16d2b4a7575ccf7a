# Sourced by the window tests after window_game.sh: check_pixels X Y "R G B" [X Y "R G B" ...]
# waits (a frame or two may still be on its way) until each point of $window shows its
# colour; otherwise says what it shows and exits 1.
check_pixels() {
  local points=() want=''
  while [ $# -gt 0 ]; do points+=("$1" "$2"); want+="$3"$'\n'; shift 3; done
  want=${want%$'\n'}
  local got=''
  for _ in $(seq 40); do
    got=$("$pixels_tool" "$window" "${points[@]}")
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the window shows"; echo "$got"; echo "instead of"; echo "$want"
  cat "$scratch/log"; exit 1
}
# count_marked X0 X1 Y0 Y1: how many points of that box of $window, every other pixel each
# way, are not white.
count_marked() {
  local points=() x y
  for ((y = $3; y <= $4; y += 2)); do
    for ((x = $1; x <= $2; x += 2)); do points+=("$x" "$y"); done
  done
  "$pixels_tool" "$window" "${points[@]}" | grep -vc '^255 255 255$'
}
