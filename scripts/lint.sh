#!/usr/bin/env bash
# Checks the formatting of every source file and what a linter finds in it, each tool in turn, and fails
# when any of them found something (after all of them have said what):
#   C, C++      clang-format (.clang-format)
#   Python      black (pyproject.toml), flake8 (.flake8: syntax errors and pyflakes' findings)
#   JavaScript  prettier (.prettierrc), eslint (tools/lint/eslint.config.mjs), the versions that
#               tools/lint/package-lock.json pins, installed there with npm ci
#   shell       shellcheck (every *.sh and every executable with a shell's #! line)
#
#     scripts/lint.sh              the tree's files (git's list, or every file outside build/)
#     scripts/lint.sh --fix        formats the C, C++, Python and JavaScript in place first
#     scripts/lint.sh [--fix] DIR  the files under DIR instead, with the tree's settings
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
if [ $# -gt 1 ] || [[ ${1:-} == -* ]]; then
  echo "usage: scripts/lint.sh [--fix] [DIR]" >&2
  exit 2
fi
scripts/deps.sh --lint
lint=$root/tools/lint
if [ ! -x "$lint/node_modules/.bin/eslint" ] || [ "$lint/package-lock.json" -nt "$lint/node_modules/.package-lock.json" ]; then
  (cd "$lint" && npm ci --no-audit --no-fund --silent)
fi

# The files, relative to the folder they are checked in (eslint's file patterns are).
found() { find . -path ./build -prune -o -path '*/node_modules' -prune -o -type f "$@" -print | sed 's|^\./||' | sort; }
if [ $# -eq 1 ] || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  cd "${1:-.}"
  mapfile -t files < <(found)
  mapfile -t executables < <(found -perm -u+x)
else
  mapfile -t files < <(git ls-files)
  mapfile -t executables < <(git ls-files -s | awk '$1 == "100755" { print $4 }')
fi
cpp=() python=() js=() shell=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue  # deleted but not yet staged
  case "$f" in
    *.c | *.cpp | *.h) cpp+=("$f") ;;
    *.py) python+=("$f") ;;
    *.js | *.mjs) js+=("$f") ;;
    *.sh) shell+=("$f") ;;
  esac
done
for f in "${executables[@]}"; do
  [[ $f != *.sh && -f $f ]] && head -n1 "$f" | grep -qE '^#!.*[/ ](ba)?sh$' && shell+=("$f")
done

failed=()
# The formatters of --fix, one after the other, before anything is checked.
format() {
  local name=$1 list=$2
  shift 2
  local -n these=$list
  [ ${#these[@]} -eq 0 ] && return 0
  "$@" "${these[@]}" || failed+=("$name")
}
if [ "$fix" = 1 ]; then
  format "clang-format --fix" cpp clang-format --style="file:$root/.clang-format" -i
  format "black --fix" python black --quiet --config "$root/pyproject.toml"
  format "prettier --fix" js "$lint/node_modules/.bin/prettier" --log-level warn --config "$root/.prettierrc" --write
fi
# The checks run side by side, each into its own log; they are shown in this order.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
checks=()
check() {
  local name=$1 list=$2
  shift 2
  local -n these=$list
  [ ${#these[@]} -eq 0 ] && return 0
  checks+=("$name:${#these[@]}")
  "$@" "${these[@]}" >"$logs/$name.log" 2>&1 &
  echo $! >"$logs/$name.pid"
}
check clang-format cpp clang-format --style="file:$root/.clang-format" --dry-run --Werror
check black python black --check --config "$root/pyproject.toml"
check flake8 python flake8 --config "$root/.flake8"
check prettier js "$lint/node_modules/.bin/prettier" --log-level warn --config "$root/.prettierrc" --check
check eslint js "$lint/node_modules/.bin/eslint" --config "$lint/eslint.config.mjs" --no-warn-ignored
check shellcheck shell shellcheck
for entry in "${checks[@]}"; do
  IFS=: read -r name count <<<"$entry"
  if wait "$(cat "$logs/$name.pid")"; then
    echo "== lint: $name, $count files"
  else
    cat "$logs/$name.log"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== lint: ${failed[*]} found faults (scripts/lint.sh --fix formats in place)" >&2
  exit 1
fi
