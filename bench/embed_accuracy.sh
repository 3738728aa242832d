#!/usr/bin/env bash
# kestrin-embed's accuracy on the example crystals: the check's rms and
# largest deviation (microvolts) with and without the fit, the charges in
# all, and the wall time of each run. Quantum region: the centre and its
# first two shells (the radius given per crystal below).
# Usage: bench/embed_accuracy.sh [BUILD_DIR] [extra kestrin-embed options]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
shift || true
bin=$build/kestrin-embed
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# file, quantum radius (Angstrom) reaching the second shell, extra options
cases=(
  "examples/rocksalt_mgo.coord 3.0"
  "examples/fluorite_caf2.coord 3.0"
  "examples/rutile_tio2_hirshfeld.coord 3.5"
  "examples/corundum_al2o3.cif 2.9 --charges=guess"
  "examples/spinel_mgal2o4.cif 3.36 --charges=oxidation"
  "examples/perovskite_srtio3_ti.coord 3.5 --charges=guess"
  "examples/wurtzite_zno.coord 3.3 --charges=guess"
  "examples/garnet_yag_ce.coord 3.4 --charges=guess"
  "$out/srtio3_500.coord 3.5 --charges=guess"
)
# A 500-ion cell for the speed figure: SrTiO3 taken 5 x 5 x 4 times.
awk 'BEGIN { n[1] = 5; n[2] = 5; n[3] = 4 }
     /^\$cell/ { print; for (i = 1; i <= 3; ++i) { getline; a[i] = $i; printf "%22.10f%20.10f%20.10f\n", (i==1)*$1*n[1], (i==2)*$2*n[2], (i==3)*$3*n[3] } next }
     /^\$coor/ { print; coor = 1; next }
     /^\$end/ { for (x = 0; x < n[1]; ++x) for (y = 0; y < n[2]; ++y) for (z = 0; z < n[3]; ++z)
                   for (k = 1; k <= m; ++k) printf "%-2s%22.10f%20.10f%20.10f\n", el[k], px[k] + x*a[1], py[k] + y*a[2], pz[k] + z*a[3]
                 print; coor = 0; next }
     coor { ++m; el[m] = $1; px[m] = $2; py[m] = $3; pz[m] = $4; next }
     { print }' examples/perovskite_srtio3_ti.coord > "$out/srtio3_500.coord"
printf '%-34s %4s %8s %10s %10s %10s %10s %7s\n' crystal qm charges rms_fit max_fit rms_plain max_plain time_s
for c in "${cases[@]}"; do
  set -- $c
  f=$1 r=$2
  shift 2
  t0=$(date +%s.%N)
  "$bin" "$f" --qm "$r" "$@" -o "$out/fit" 2>/dev/null || { echo "$f: failed"; continue; }
  t1=$(date +%s.%N)
  "$bin" "$f" --qm "$r" "$@" --no-fit -o "$out/plain" 2>/dev/null || true
  get() { sed -n "s/^$1: \([^ ]*\).*/\1/p" "$2"; }
  printf '%-34s %4s %8s %10s %10s %10s %10s %7.2f\n' "$(basename "$f")" \
    "$(get 'quantum ions' "$out/fit/report.txt")" \
    "$(get 'centres in all' "$out/fit/report.txt")" \
    "$(get 'rms deviation at check points' "$out/fit/report.txt")" \
    "$(get 'largest deviation at check points' "$out/fit/report.txt")" \
    "$(get 'rms deviation at check points' "$out/plain/report.txt")" \
    "$(get 'largest deviation at check points' "$out/plain/report.txt")" \
    "$(echo "$t1 - $t0" | bc)"
done
