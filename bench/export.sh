#!/usr/bin/env bash
# Whole runs of kestrin-export on the largest report kestrin writes.
#
#  1. A ligands.dat of 49,316 ligands (10 MB; rock-salt MgO of examples/ at
#     a cutoff of 90.5 Bohr, just below kestrin's 50,000) exported in every
#     format to a file, and the check alone, against cat of the same file.
#     Target: under 100 ms each, whole process.
#  2. The check with the Ewald sum (--structure) on a 500-ion cell.
#     Target: under 1 s whole process.
#
# Usage: bench/export.sh [build directory]   (default build/release)
# Environment: RUNS (hyperfine runs per command, default 20), KEEP=1 keeps
# the scratch directory.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build/release}" && pwd)
kestrin=$build/kestrin
export_bin=$build/kestrin-export
if [[ ! -x $kestrin || ! -x $export_bin ]]; then
  echo "usage: $0 [build directory]  (kestrin and kestrin-export not built there)" >&2
  exit 2
fi
runs=${RUNS:-20}
command -v hyperfine >/dev/null || {
  echo "installing hyperfine" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null
}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-export-bench.XXXXXX")
if [[ ${KEEP:-0} == 1 ]]; then echo "scratch directory: $work"; else trap 'rm -rf "$work"' EXIT; fi
cd "$work"

"$kestrin" "$root/examples/rocksalt_mgo.coord" 90.5 > /dev/null
echo "ligands: $(sed -n '/^End$/q;p' ligands.dat | tail -n +2 | wc -l), $(wc -c < ligands.dat) bytes"

cmds=()
for f in orca nwchem turbomole gaussian xtb xyz feff; do
  cmds+=("$export_bin --to $f -o out.$f ligands.dat")
done
cmds+=("$export_bin --check ligands.dat" "cat ligands.dat")
hyperfine -N --warmup 3 --runs "$runs" --export-markdown export.md "${cmds[@]}" > /dev/null
cat export.md

# 500 ions: rock salt's primitive cell 5 x 5 x 10 times, as a kestrin file.
awk 'BEGIN {
  L = 7.9595296092; h = L / 2
  printf "$cell\n  %.10f %.10f %.10f\n  %.10f %.10f %.10f\n  %.10f %.10f %.10f\n$coor\n", 0, 5*h, 5*h, 5*h, 0, 5*h, 10*h, 10*h, 0
  for (a = 0; a < 5; a++) for (b = 0; b < 5; b++) for (c = 0; c < 10; c++) {
    x = (b + c) * h; y = (a + c) * h; z = (a + b) * h
    printf "Mg %.10f %.10f %.10f\n", x, y, z
    printf "O  %.10f %.10f %.10f\n", x + h, y + h, z + h
  }
  printf "$end\n"
}' > big.coord
"$kestrin" big.coord 12 > /dev/null
if "$export_bin" --check --structure big.coord ligands.dat > check.txt 2>&1; then
  cat check.txt
  hyperfine -N --warmup 2 --runs "$runs" --export-markdown ewald.md \
    "$export_bin --check --structure big.coord ligands.dat" > /dev/null
  cat ewald.md
else
  echo "--check --structure is not available in this build:"
  cat check.txt
fi
