#!/usr/bin/env bash
# scripts/lint.sh on small samples, one folder each: what is clean passes, a misformatted file or one with
# a real fault fails, and --fix formats a misformatted one until it passes.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expected result, sample file, its text
cases=(
  "pass|clean.py|def twice(x):\n    return 2 * x\n"
  "fail|misformatted.py|def twice( x ):\n  return 2*x\n"
  "fail|undefined_name.py|def twice(x):\n    return 2 * y\n"
  "fail|syntax_error.py|def twice(x)\n    return 2 * x\n"
  "pass|clean.js|\"use strict\";\nwindow.twice = (x) => 2 * x;\n"
  "fail|misformatted.js|\"use strict\";\nwindow.twice = x=>2*x\n"
  "fail|undefined_name.mjs|export const twice = (x) => 2 * y;\n"
  "pass|clean.sh|#!/usr/bin/env bash\necho \"\$1\"\n"
  "fail|unquoted.sh|#!/usr/bin/env bash\nrm -rf \$1/cache\n"
  "fail|misformatted.cpp|int twice(int x){return 2*x;}\n"
  "pass|clean.cpp|int twice(int x) { return 2 * x; }\n"
)

# One case: its findings in N.log, one line per check that went wrong in N.faults.
run_case() {
  local n=$1 want name text dir=$work/$1 got
  IFS='|' read -r want name text <<<"${cases[$n]}"
  mkdir -p "$dir"
  printf '%b' "$text" >"$dir/$name"
  if scripts/lint.sh "$dir" >"$dir.log" 2>&1; then got=pass; else got=fail; fi
  [ "$got" = "$want" ] || echo "lint of $name: expected $want, got $got" >>"$dir.faults"
  # A formatting fault is one that --fix mends.
  if [[ $name == misformatted.* ]] && ! scripts/lint.sh --fix "$dir" >>"$dir.log" 2>&1; then
    echo "lint --fix left $name failing" >>"$dir.faults"
  fi
}

# The first case alone installs the linters; the rest run side by side.
run_case 0
for n in $(seq 1 $((${#cases[@]} - 1))); do run_case "$n" & done
wait
checks=0
faults=0
for n in "${!cases[@]}"; do
  checks=$((checks + 1))
  [[ ${cases[$n]} == *"|misformatted."* ]] && checks=$((checks + 1))
  if [ -s "$work/$n.faults" ]; then
    sed 's/^/FAILED: /' "$work/$n.faults"
    cat "$work/$n.log"
    faults=$((faults + $(wc -l <"$work/$n.faults")))
  fi
done
echo "lint: $((checks - faults)) passed, $faults failed"
[ "$faults" -eq 0 ]
