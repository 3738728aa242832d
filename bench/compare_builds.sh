#!/usr/bin/env bash
# Before/after comparison of two builds of kestrin: every output byte and
# status on the golden runs, the examples, the whole-run fuzz seeds and N
# seeded random cells of every kind (see compare_inputs.py).
#
# Usage: bench/compare_builds.sh OLD NEW [N] [SEED]
#   OLD, NEW: a commit (built in release, without tests, in a cache directory
#   by its hash) or the path of a kestrin binary.
# Environment: COMPARE_CACHE (builds, default build/compare),
#   COMPARE_TIMEOUT (seconds a run may take, default 5), COMPARE_SLOW (an
#   old run over this many seconds counts as slow before, default 1).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
cache=${COMPARE_CACHE:-$root/build/compare}
mkdir -p "$cache"

binary() {
  if [[ -x $1 && -f $1 ]]; then
    realpath "$1"
    return
  fi
  local hash
  hash=$(git -C "$root" rev-parse --verify "$1^{commit}")
  local dir=$cache/$hash
  if [[ ! -x $dir/build/kestrin ]]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git -C "$root" archive "$hash" | tar -x -C "$dir/src"
    cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF >"$dir/configure.log"
    cmake --build "$dir/build" --target kestrin -j2 >"$dir/build.log"
  fi
  echo "$dir/build/kestrin"
}

old=$(binary "$1")
new=$(binary "$2")
n=${3:-2000}
seed=${4:-1}
cases=$(mktemp -d -t kestrin_cases.XXXXXX)
trap 'rm -rf "$cases"' EXIT
python3 "$here/compare_inputs.py" "$cases" "$n" "$seed"
echo "old: $old"
echo "new: $new"
echo "cases: $(ls "$cases" | wc -l)"
python3 "$here/compare_runs.py" "$old" "$new" "$cases" "${COMPARE_TIMEOUT:-5}" "${COMPARE_SLOW:-1}"
