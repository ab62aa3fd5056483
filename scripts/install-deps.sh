#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing; does nothing when all are there.
# The package manager's own output goes to a log file; the terminal gets a one-line summary (and the
# log's end when the installation fails).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -v '^#' "$here/packages.txt" | grep -v '^[[:space:]]*$')
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
log=$(mktemp "${TMPDIR:-/tmp}/orvane-install.XXXXXX")
echo "Installing ${#missing[@]} packages: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
if ! { "${sudo_cmd[@]}" apt-get update -qq &&
       DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
     > "$log" 2>&1; then
  echo "Installation failed; the end of its log ($log):" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
echo "Installed ${#missing[@]} packages (log: $log)"
