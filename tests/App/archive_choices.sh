#!/usr/bin/env bash
# What the player runs when it is given an archive file, or a folder with both main.lua and
# an archive; and what orvane-archive says about a file that is not an archive and about a
# command line it does not understand.
# usage: archive_choices.sh ORVANE ORVANE_ARCHIVE GAME
set -uo pipefail
orvane=$1 tool=$2 game=$3
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
failed=0
check() { # check DESCRIPTION STATUS EXPECTED_STATUS LOG RE...
  local what=$1 status=$2 expected=$3 log=$4; shift 4
  [ "$status" -eq "$expected" ] || { echo "FAIL: $what: status $status, expected $expected"; failed=1; }
  for re in "$@"; do
    case "$re" in
      !*) if grep -Eq -- "${re#!}" <<<"$log"; then echo "FAIL: $what: log has /${re#!}/"; failed=1; fi ;;
      *) grep -Eq -- "$re" <<<"$log" || { echo "FAIL: $what: log lacks /$re/"; failed=1; } ;;
    esac
  done
}

# The archive file named itself, under a name of the maker's own.
mkdir "$scratch/shipped"
"$tool" pack "$game" "$scratch/shipped/game.orvane-archive" >/dev/null || exit 1
log=$("$orvane" --headless --frames 5 "$scratch/shipped/game.orvane-archive" 2>&1); status=$?
printf '%s\n' "$log"
check "an archive file" $status 0 "$log" "main.lu says: hello from an archived module" "archived game reached frame 3" \
  "!ERROR|is not a folder"

# A folder with both: its main.lua, the script being edited, runs, and the player says so.
cp -r "$game" "$scratch/both"
"$tool" pack "$game" "$scratch/both/resource.orvane-archive" >/dev/null || exit 1
echo 'print("edited after packing")' >>"$scratch/both/main.lua"
log=$("$orvane" --headless --frames 5 "$scratch/both" 2>&1); status=$?
printf '%s\n' "$log"
check "a folder with both" $status 0 "$log" \
  "holds both main.lua and resource.orvane-archive: running main.lua and the scripts beside it" \
  "edited after packing" "!ERROR"
log=$("$orvane" --headless --frames 5 "$scratch/both/resource.orvane-archive" 2>&1); status=$?
check "the archive of a folder with both" $status 0 "$log" "main.lu says" "!edited after packing|holds both"

# Neither a folder nor an archive.
log=$("$orvane" --headless --frames 1 "$game/main.lua" 2>&1); status=$?
check "a script file" $status 1 "$log" "is neither a game folder nor a .orvane-archive file"

# The tool: another file, its help, and a command line it does not understand.
log=$("$tool" list "$game/main.lua" 2>&1); status=$?
check "list of a script" $status 1 "$log" "orvane-archive: file '.*main.lua' is not a resource archive" "!vxa"
log=$("$tool" --help 2>&1); status=$?
check "--help" $status 0 "$log" "only under the name resource.orvane-archive"
log=$("$tool" --frobnicate 2>&1); status=$?
check "an unknown option" $status 2 "$log" "^orvane-archive: unknown option '--frobnicate'$" "usage: orvane-archive"
log=$("$tool" list 2>&1); status=$?
check "list without an archive" $status 2 "$log" "^orvane-archive: list takes one archive, not 0$"
exit $failed
