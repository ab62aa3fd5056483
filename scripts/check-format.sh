#!/usr/bin/env bash
# The format check: `clang-format --dry-run --Werror` over every tracked C and C++ source (or those
# under the given top folders); fails naming each file whose formatted text differs.
#
#   scripts/check-format.sh [folder ...]
exec "$(cd "$(dirname "$0")" && pwd)/format.sh" --check "$@"
