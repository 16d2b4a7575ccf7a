#!/usr/bin/env bash
# The plug-in SDK as a plug-in author gets it: installed from the build tree into a scratch
# prefix, then used with pkg-config alone.
# usage: sdk_check.sh BUILD SCRATCH headers CC CXX
#        sdk_check.sh BUILD SCRATCH exports PLAYER...
#        sdk_check.sh BUILD SCRATCH plugin CC PLAYER SOURCE.c NAME RUN_PLAYER_ARGS...
# headers: every header compiles on its own as C99 and as C++ (warnings are errors).
# exports: every function the headers declare is exported by each player.
# plugin: SOURCE.c is compiled outside the source tree into Orvane_NAME.so, as docs/plugins.md
#   says, into the plug-ins folder of a copy of the player, which run_player.sh then runs
#   with RUN_PLAYER_ARGS (STATUS GAME and the checks; the player's path is added first).
set -uo pipefail
build=$1 scratch=$2 mode=$3
shift 3
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
cmake --install "$build" --component sdk --prefix "$scratch/sdk" >/dev/null || exit 1
export PKG_CONFIG_PATH=$scratch/sdk/lib/pkgconfig
read -ra cflags < <(pkg-config --cflags orvane) || { echo "FAIL: pkg-config does not know orvane"; exit 1; }
headers=("$scratch"/sdk/include/orvane/*.h)
[ ${#headers[@]} -ge 10 ] || { echo "FAIL: only ${#headers[@]} headers installed"; exit 1; }
failed=0
case "$mode" in
  headers)
    cc=$1 cxx=$2
    for header in "${headers[@]}"; do
      name=orvane/$(basename "$header")
      printf '#include "%s"\n' "$name" > "$scratch/one.c"
      "$cc" -std=c99 -Wall -Wextra -Werror -fsyntax-only "${cflags[@]}" "$scratch/one.c" ||
        { echo "FAIL: $name does not compile alone as C99"; failed=1; }
      "$cxx" -x c++ -std=c++11 -Wall -Wextra -Werror -fsyntax-only "${cflags[@]}" "$scratch/one.c" ||
        { echo "FAIL: $name does not compile alone as C++"; failed=1; }
    done
    echo "${#headers[@]} headers checked" ;;
  exports)
    # Each declaration names its function on the line of ORVANE_EXPORT.
    mapfile -t functions < <(grep -ho 'ORVANE_EXPORT[^(]*[ *]Orvane[A-Za-z0-9_]*[[:space:]]*(' "${headers[@]}" |
      sed -E 's/.*[ *](Orvane[A-Za-z0-9_]*)[[:space:]]*\($/\1/' | sort -u)
    [ ${#functions[@]} -ge 100 ] || { echo "FAIL: only ${#functions[@]} functions found in the headers"; exit 1; }
    for player in "$@"; do
      exported=$(nm -D --defined-only "$player" | awk '{ print $NF }' | sort -u)
      missing=$(comm -23 <(printf '%s\n' "${functions[@]}") <(printf '%s\n' "$exported"))
      if [ -n "$missing" ]; then
        echo "FAIL: $(basename "$player") does not export:" $missing; failed=1
      fi
    done
    echo "${#functions[@]} functions checked in $# players" ;;
  plugin)
    cc=$1 player=$2 source=$3 name=$4
    shift 4
    # The player copy keeps the files it reads beside itself; a hard link when it can.
    copy=$scratch/player
    mkdir -p "$copy/orvane-plugins" "$scratch/plugin" || exit 1
    ln "$player" "$copy/orvane" 2>/dev/null || cp "$player" "$copy/orvane" || exit 1
    for kept in Fonts OrvaneResources.bundle; do
      if [ -e "$(dirname "$player")/$kept" ]; then ln -s "$(dirname "$player")/$kept" "$copy/$kept"; fi
    done
    cp "$source" "$scratch/plugin/" || exit 1
    (cd "$scratch/plugin" &&
      "$cc" -std=c99 -Wall -Werror -fPIC -shared -fvisibility=hidden -o "$copy/orvane-plugins/Orvane_$name.so" \
        "$(basename "$source")" "${cflags[@]}" -lm) || { echo "FAIL: the plug-in does not build from the SDK"; exit 1; }
    exec "$(dirname "$0")/../../App/run_player.sh" "$copy/orvane" "$@" ;;
  *) echo "sdk_check.sh: unknown mode $mode" >&2; exit 2 ;;
esac
exit $failed
