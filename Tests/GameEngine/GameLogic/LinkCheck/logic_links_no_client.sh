#!/bin/sh
# The game logic includes the client's declarations but links nothing of the client: fails, naming
# them, on the symbols the logic library leaves undefined that only the game client library defines.
# Usage: logic_links_no_client.sh <nm> <logic library> <client library>
set -u
nm=$1
logic=$2
client=$3
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
"$nm" --defined-only "$logic" | awk 'NF >= 3 { print $3 }' | sort -u > "$folder/logic-defined" || exit 1
"$nm" --undefined-only "$logic" | awk '$1 == "U" { print $2 }' | sort -u > "$folder/logic-undefined" || exit 1
"$nm" --defined-only "$client" | awk 'NF >= 3 { print $3 }' | sort -u > "$folder/client-defined" || exit 1
# An empty listing would pass without checking anything.
for listing in logic-defined logic-undefined client-defined; do
  [ -s "$folder/$listing" ] || { echo "no symbols listed ($listing)"; exit 1; }
done
comm -23 "$folder/logic-undefined" "$folder/logic-defined" | comm -12 - "$folder/client-defined" > "$folder/found"
if [ -s "$folder/found" ]; then
  echo "the game logic library needs what only the game client library defines:"
  while read -r symbol; do
    echo "  $symbol ($(echo "$symbol" | c++filt))"
  done < "$folder/found"
  exit 1
fi
exit 0
