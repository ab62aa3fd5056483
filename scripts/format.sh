#!/usr/bin/env bash
# Formats the tracked C and C++ sources with the repository's .clang-format, in parallel: those under
# the given top folders (BaseLib, GameEngine, ...), or every one when no folder is given. Uses the
# installed clang-format (scripts/packages.txt installs it).
#
#   scripts/format.sh [folder ...]            rewrites the files in place
#   scripts/format.sh --check [folder ...]    changes nothing; fails naming every file not formatted
#
# The sources are the files `git ls-files` lists with a C or C++ extension; the files listed in
# `unformatted` below stay as written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi

# Files kept out of the format, one per line, with the reason after "#".
unformatted='
'

if ! command -v clang-format > /dev/null; then
    echo "format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 2
fi
for folder in "$@"; do
    if [ ! -d "$folder" ]; then
        echo "format: no folder $folder" >&2
        exit 2
    fi
done

skip=$(sed 's/ *#.*//; /^[[:space:]]*$/d' <<<"$unformatted")
list_files() {
    if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        git ls-files -- "$@"
    else
        find "${@:-.}" -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o -type f -print |
            sed 's|^\./||'
    fi
}
sources() {
    list_files "$@" | grep -E '\.(h|hpp|c|cc|cpp|inl)$' |
        { if [ -n "$skip" ]; then grep -vxF "$skip"; else cat; fi } || true
}

jobs=$(nproc)
if [ $check -eq 0 ]; then
    sources "$@" | tr '\n' '\0' | xargs -0 -r -P "$jobs" -n 32 clang-format -i --style=file
    exit 0
fi

# clang-format names every place it would change as "<file>:<line>:<column>: error: code should be
# clang-formatted"; the check keeps the file names. Any other message (an unreadable file, a bad
# format file) fails the check too.
report=$(sources "$@" | tr '\n' '\0' |
    xargs -0 -r -P "$jobs" -n 64 clang-format --dry-run --Werror --style=file 2>&1 > /dev/null || true)
unformatted_files=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
other=$(grep -E '^[^ ].*: (error|warning):' <<<"$report" | grep -v 'code should be clang-formatted' || true)
if [ -n "$other" ]; then
    printf '%s\n' "$other" >&2
    echo "format check: clang-format failed" >&2
    exit 2
fi
count=$(sources "$@" | wc -l)
if [ -n "$unformatted_files" ]; then
    printf '%s\n' "$unformatted_files" | sed 's/$/: not formatted (scripts\/format.sh rewrites it)/'
    echo "format check: $(wc -l <<<"$unformatted_files") of $count files not formatted ($(clang-format --version))"
    exit 1
fi
echo "format check: all $count files formatted ($(clang-format --version))"
