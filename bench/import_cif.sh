#!/usr/bin/env bash
# kestrin-import on CIF files of 500 ions, whole process as a user runs it.
#
#  1. A 5x5x4 supercell of cubic SrTiO3 in P 1: 500 sites, one operator; the
#     merge compares every new image with every kept one, so this is the
#     most comparisons a 500-ion cell can ask for.
#  2. A garnet (I a -3 d, 96 operators) with YAG's four sites and two more
#     general positions: 160 + 2 x 96 = 352 ions from 6 sites, the most
#     symmetry work per ion.
# Target: under 50 ms each (mean of hyperfine's runs).
#
# Usage: bench/import_cif.sh [kestrin-import binary]
#   default: build/release/kestrin-import
# Environment: RUNS (hyperfine runs per command, default 30).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
bin=${1:-$root/build/release/kestrin-import}
if [[ ! -x $bin ]]; then
  echo "usage: $0 [kestrin-import binary]  (no built binary found)" >&2
  exit 2
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
runs=${RUNS:-30}
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-import-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# SrTiO3, a = 3.905 (Wyckoff, Crystal Structures, v. 2, 1964), 5x5x4 cells.
awk 'BEGIN {
  nx = 5; ny = 5; nz = 4; a = 3.905
  printf "data_srtio3_supercell\n_cell_length_a %.4f\n_cell_length_b %.4f\n_cell_length_c %.4f\n", nx * a, ny * a, nz * a
  printf "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
  printf "loop_\n_space_group_symop_operation_xyz\nx,y,z\n"
  printf "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
  split("Sr 0 0 0;Ti .5 .5 .5;O .5 .5 0;O .5 0 .5;O 0 .5 .5", b, ";")
  n = 0
  for (i = 0; i < nx; i++) for (j = 0; j < ny; j++) for (k = 0; k < nz; k++)
    for (s = 1; s <= 5; s++) {
      split(b[s], u, " "); n++
      printf "%s%d %s %.6f %.6f %.6f\n", u[1], n, u[1], (i + u[2]) / nx, (j + u[3]) / ny, (k + u[4]) / nz
    }
}' > p1_500.cif

{ sed -n '/^data_/,$p' "$root/tests/import/data/yag.cif"
  printf 'O2 O 0.11 0.22 0.33\nO3 O 0.13 0.31 0.07\n'; } > garnet_352.cif

# Ti, Y and Al lie outside kestrin's formal charges: kestrin's own guess is
# asked for, so that no charge work is timed.
for f in p1_500.cif garnet_352.cif; do
  "$bin" --charges=formal -o /dev/null "$f"
done
hyperfine --warmup 3 --runs "$runs" -N \
  "$bin --charges=formal -o out.coord p1_500.cif" \
  "$bin --charges=formal -o out.coord garnet_352.cif"
