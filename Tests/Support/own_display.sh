#!/bin/sh
# Runs a command on a virtual X server of its own (one 1024 x 768 screen of 24 bits, big enough for
# the largest test window), so tests that open windows, read the screen back and move the pointer can
# run beside each other. The server chooses a free display number itself and ends with the command
# (or, should this script be killed, when the command's last window closes). Answers the command's
# exit status. Usage: own_display.sh <program> [arguments...]
if [ $# -eq 0 ]; then
  echo "usage: own_display.sh <program> [arguments...]" >&2
  exit 2
fi
folder=$(mktemp -d) || exit 1
server=""
trap 'if [ -n "$server" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi; rm -rf "$folder"' EXIT
mkfifo "$folder/display" || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -terminate 3>"$folder/display" >"$folder/server.log" 2>&1 &
server=$!
# The server writes its display number once it takes connections; end of file means it failed.
read -r number <"$folder/display"
if [ -z "$number" ]; then
  echo "own_display.sh: the virtual X server did not start:" >&2
  cat "$folder/server.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
exit $status
