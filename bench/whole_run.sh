#!/usr/bin/env bash
# Whole runs of kestrin as a user sees them.
#
#  1. Large realistic runs (a 216-ion MgO supercell with Hirshfeld charges,
#     and the 160-ion garnet of examples/, each with a cutoff giving 40,000 to
#     50,000 ligands, stdout to a file) against the I/O floor: cat writing the
#     same stdout bytes and the same ligands.dat, all measured in one
#     hyperfine run. Target: within 4x of the floor.
#  2. Cells whose plain box of translations is huge (rock salt at rcut 1e6
#     alone holds about 5e16 candidates), and degenerate cells that fuzzing
#     found; each whole run, overflow included, must finish well under a
#     second.
#  3. Peak resident memory of every run. Target: below 16 MB.
#
# Usage: bench/whole_run.sh [kestrin binary]
#   default: build/bench/kestrin, else build/release/kestrin
# Environment: RUNS (hyperfine runs per command, default 30), KEEP=1 keeps the
# scratch directory.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")

bin=${1:-}
if [[ -z $bin ]]; then
  for c in "$root/build/bench/kestrin" "$root/build/release/kestrin"; do
    if [[ -x $c ]]; then bin=$c; break; fi
  done
fi
if [[ -z $bin || ! -x $bin ]]; then
  echo "usage: $0 [kestrin binary]  (no built binary found)" >&2
  exit 2
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
runs=${RUNS:-30}

# Tools: installed only when missing.
install_pkg() {
  echo "installing $1" >&2
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$1" >/dev/null
  else
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$1" >/dev/null
  fi
}
command -v hyperfine >/dev/null || install_pkg hyperfine
[[ -x /usr/bin/time ]] || install_pkg time

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrin-bench.XXXXXX")
if [[ ${KEEP:-0} == 1 ]]; then
  echo "scratch directory: $work"
else
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

# ---------------------------------------------------------------- inputs

# 3x3x3 conventional MgO cells (216 ions, edge 23.874 Bohr). Every ion but the
# centre is shifted by up to 0.02 Bohr, as in a relaxed structure, so that
# distances and offsets take many distinct values. Park-Miller keeps the
# input the same on every awk.
awk 'BEGIN {
  a0 = 7.9580200; n = 3; L = n * a0; seed = 12345
  printf "$title\nMgO 3x3x3 supercell, relaxed\n$cell\n"
  printf "%16.8f%16.8f%16.8f\n%16.8f%16.8f%16.8f\n%16.8f%16.8f%16.8f\n", L, 0, 0, 0, L, 0, 0, 0, L
  printf "$coor\n"
  split("0 0 0;0 .5 .5;.5 0 .5;.5 .5 0", fcc, ";")
  nat = 0
  for (s = 0; s < 2; s++)
    for (i = 0; i < n; i++) for (j = 0; j < n; j++) for (k = 0; k < n; k++)
      for (f = 1; f <= 4; f++) {
        split(fcc[f], u, " ")
        x = (i + u[1] + 0.5 * s) * a0; y = (j + u[2]) * a0; z = (k + u[3]) * a0
        if (nat > 0) {
          seed = (seed * 16807) % 2147483647; x += 0.04 * (seed / 2147483647 - 0.5)
          seed = (seed * 16807) % 2147483647; y += 0.04 * (seed / 2147483647 - 0.5)
          seed = (seed * 16807) % 2147483647; z += 0.04 * (seed / 2147483647 - 0.5)
        }
        nat++; el[nat] = (s == 0 ? "Mg" : "O")
        printf "%-2s%18.10f%17.10f%17.10f\n", el[nat], x, y, z
      }
  printf "$end\n"
  printf "%23sHirshfeld charges\n  atom  element              charge\n", ""
  for (m = 1; m <= nat; m++) {
    seed = (seed * 16807) % 2147483647
    q = (el[m] == "Mg" ? 1.0 : -1.0) * (1.62 + 0.06 * (seed / 2147483647 - 0.5))
    printf "%6d  %-2s%39.5f\n", m, el[m], q
  }
}' > mgo.coord
big_rcut=88

# Conventional rock-salt cell, 8 ions: the box for rcut = 1e6 holds 5.6e16 images.
cat > rocksalt.coord <<'EOF'
$title
rock salt
$cell
     10.65843754     0.00000000     0.00000000
      0.00000000    10.65843754     0.00000000
      0.00000000     0.00000000    10.65843754
$coor
Na      0.0000000000     0.0000000000     0.0000000000
Na      0.0000000000     5.3292187680     5.3292187680
Na      5.3292187680     0.0000000000     5.3292187680
Na      5.3292187680     5.3292187680     0.0000000000
Cl      5.3292187680     0.0000000000     0.0000000000
Cl      5.3292187680     5.3292187680     5.3292187680
Cl      0.0000000000     0.0000000000     5.3292187680
Cl      0.0000000000     5.3292187680     0.0000000000
$end
EOF

# A 100 x 100 x 0.01 Bohr slab: 100,001 layers of translations along c for rcut = 1000.
cat > slab.coord <<'EOF'
$title
thin slab
$cell
    100.00000000     0.00000000     0.00000000
      0.00000000   100.00000000     0.00000000
      0.00000000     0.00000000     0.01000000
$coor
Zn      0.0000000000     0.0000000000     0.0000000000
O      50.0000000000    50.0000000000     0.0050000000
$end
EOF

# A skewed cell of edges 10, 10 and 0.01 Bohr (volume 0.64 Bohr^3): rcut = 200
# gives a box of 61 x 61 x 50003 translations. With rcut = 13 the same cell
# completes with a full report.
cat > needle.coord <<'EOF'
$title
skewed cell, one short vector
$cell
     10.00000000     0.00000000     0.00000000
      6.00000000     8.00000000     0.00000000
      0.00600000     0.00000000     0.00800000
$coor
Sr      0.0000000000     0.0000000000     0.0000000000
Ti      8.0000000000     4.0000000000     0.0040000000
O       3.0000000000     4.0000000000     0.0040000000
$end
EOF

# Degenerate cells that once took seconds or never ended: a lattice of
# 1e-9 Bohr^3 cells with an ion 3e9 Bohr away; three vectors within 1e-6 of
# one line; a vector 1e25 Bohr long; a cutoff of 8e15 Bohr.
cat > farion.coord <<'EOF'
$cell
  0 87680 1e-11
  0 10.65843754 0
  10.65843754 0 0
$coor
Na 0 3292187680 1e-11
Cl 0 10.65843754 0
$end
EOF
cat > line.coord <<'EOF'
$cell
  6.618527698e-07 0.000000 -5.4197525518165612
  3.460272426e-08 8.306346022997169e-09 -6.4462969241302748
  6.2746711482550577e-07 0.000003 -4.326156
$coor
Cl -4.1925680021172251 9.523241 -7.324576304
Mg -37878317.486926 248363612.2 -290858385.4
Mg 671.0514875 -2990.0480608126045 -4653.763768
$end
EOF
cat > longc.coord <<'EOF'
$cell
  6 0 0
  5 6 0
  0 1.1111111111111111e25 3.14066749
$coor
F 0.04000000005 1 0
$end
EOF
cat > vast.coord <<'EOF'
$cell
  6 0 400000000
  3754 0 0
  0 10.65843754 0
$coor
F 6 0 0
$end
EOF

# ---------------------------------------------------------------- helpers

# One guarded run first: status, ligand count, and a timeout so that a search
# that never ends is reported instead of hanging the benchmark.
declare -A status ligands verdict_run rss mean sd med cpu
overflow_line='this cutoff leads to more than    50000 neibors. too many, try smaller cutoff'

probe() {  # name coord rcut expected(complete|overflow)
  local name=$1 coord=$2 rcut=$3 expect=$4 rc=0
  rm -f ligands.dat
  timeout 60 "$bin" "$coord" "$rcut" > "$name.stdout" 2> "$name.stderr" < /dev/null || rc=$?
  status[$name]=$rc
  if [[ $rc -eq 124 ]]; then
    verdict_run[$name]="TIMEOUT (> 60 s)"
    return 1
  fi
  local lines=0
  [[ -f ligands.dat ]] && lines=$(wc -l < ligands.dat)
  if [[ $expect == complete ]]; then
    ligands[$name]=$(( (lines - 6) / 3 ))
    if [[ $rc -ne 0 ]] || ! tail -c "$(stat -c %s ligands.dat)" "$name.stdout" | cmp -s - ligands.dat; then
      verdict_run[$name]="BAD RUN (status $rc or stdout does not end with ligands.dat)"
      return 1
    fi
    cp ligands.dat "$name.ligands"
  else
    ligands[$name]=">50000"
    if [[ $rc -ne 1 || $(tail -n 1 "$name.stdout") != "$overflow_line" || $(cat "$name.stderr") != "STOP error" \
          || $lines -ne 1 ]]; then
      verdict_run[$name]="BAD RUN (expected the overflow: status $rc, $lines report lines)"
      return 1
    fi
  fi
  verdict_run[$name]=ok
}

# Peak memory via -o so the tool's own stderr cannot mix in.
peak_kb() {  # coord rcut
  /usr/bin/time -v -o time.txt "$bin" "$1" "$2" > /dev/null 2> /dev/null < /dev/null || true
  awk -F': ' '/Maximum resident set size/ {print $2}' time.txt
}

read_csv() {  # csv-file: mean, sd, median and user+system time by command order in names[]
  local i=0
  while IFS=, read -r _cmd m s d u y _rest; do
    mean[${names[$i]}]=$m
    med[${names[$i]}]=$d
    sd[${names[$i]}]=$s
    cpu[${names[$i]}]=$(awk -v u="$u" -v y="$y" 'BEGIN { print u + y }')
    i=$((i + 1))
  done < <(tail -n +2 "$1")
}

# ---------------------------------------------------------------- large runs

# The generated supercell, and the garnet of examples/ (real, low-symmetry
# positions, Ce centre) when the checkout has it; 40,000-50,000 ligands each.
large=(mgo)
declare -A large_coord=([mgo]=mgo.coord) large_rcut=([mgo]=$big_rcut)
declare -A large_label=([mgo]="MgO 3x3x3 (216 ions), rcut $big_rcut")
if [[ -f $root/examples/garnet_yag_ce.coord ]]; then
  cp "$root/examples/garnet_yag_ce.coord" garnet.coord
  large+=(garnet)
  large_coord[garnet]=garnet.coord
  large_rcut[garnet]=92
  large_label[garnet]="garnet (160 ions), rcut 92"
fi

echo "== kestrin: $bin"
echo "== scratch: $work"
echo
cmds=()
names=()
for c in "${large[@]}"; do
  probe "$c" "${large_coord[$c]}" "${large_rcut[$c]}" complete || true
  rss[$c]=$(peak_kb "${large_coord[$c]}" "${large_rcut[$c]}")
  if [[ ${verdict_run[$c]} == ok ]]; then
    echo "== ${large_label[$c]}: ${ligands[$c]} ligands, $(stat -c %s "$c.stdout") stdout bytes," \
         "$(stat -c %s "$c.ligands") ligands.dat bytes"
    names+=("$c" "$c.floor")
    cmds+=(-n "kestrin ${large_coord[$c]} ${large_rcut[$c]}" "'$bin' ${large_coord[$c]} ${large_rcut[$c]} > out.txt"
           -n "cat floor of ${large_coord[$c]}: same stdout and ligands.dat" "cat $c.stdout > out.txt; cat $c.ligands > ligands2.dat")
  else
    echo "== ${large_label[$c]}: ${verdict_run[$c]}"
  fi
done
if [[ ${#names[@]} -gt 0 ]]; then
  hyperfine --warmup 3 --runs "$runs" --export-csv large.csv "${cmds[@]}"
  read_csv large.csv
fi
echo

# ---------------------------------------------------------------- pathological runs

# Name, structure, cutoff, how it ends, label. Names go into hyperfine's CSV:
# no commas.
patho=(rocksalt slab needle needle_full farion line longc vast)
declare -A coord_of=([rocksalt]=rocksalt.coord [slab]=slab.coord [needle]=needle.coord [needle_full]=needle.coord
                     [farion]=farion.coord [line]=line.coord [longc]=longc.coord [vast]=vast.coord)
declare -A rcut_of=([rocksalt]=1e6 [slab]=1000 [needle]=200 [needle_full]=13 [farion]=0.01 [line]=1e5 [longc]=9
                    [vast]=7666666666666666)
declare -A end_of=([rocksalt]=overflow [slab]=overflow [needle]=overflow [needle_full]=complete [farion]=complete
                   [line]=overflow [longc]=complete [vast]=overflow)
declare -A label_of=(
  [rocksalt]="rock salt, rcut 1e6"
  [slab]="100 x 100 x 0.01 Bohr, rcut 1000"
  [needle]="one vector 1000x shorter, rcut 200"
  [needle_full]="the same, rcut 13 (full report)"
  [farion]="1e-9 Bohr^3 cells, far ion, rcut 0.01"
  [line]="vectors along one line, rcut 1e5"
  [longc]="c 1e25 Bohr long, rcut 9"
  [vast]="long cell, rcut 8e15"
)
cmds=()
names=()
for p in "${patho[@]}"; do
  probe "$p" "${coord_of[$p]}" "${rcut_of[$p]}" "${end_of[$p]}" || true
  rss[$p]=$(peak_kb "${coord_of[$p]}" "${rcut_of[$p]}")
  if [[ ${verdict_run[$p]} == ok ]]; then
    names+=("$p")
    cmds+=(-n "$p" "'$bin' ${coord_of[$p]} ${rcut_of[$p]}")
  else
    echo "== ${label_of[$p]}: ${verdict_run[$p]}"
  fi
done
if [[ ${#names[@]} -gt 0 ]]; then
  echo "== cells with a huge box of translations, and degenerate cells (overflows exit with status 1)"
  # These take a few milliseconds: no shell in between, hyperfine itself sends
  # stdout to the file.
  hyperfine -N --output=./out.txt --warmup 2 --runs "$runs" --ignore-failure --export-csv patho.csv "${cmds[@]}"
  read_csv patho.csv
fi
echo

# ---------------------------------------------------------------- summary

# The median wall time decides the targets: on a shared machine another
# process only ever adds time, and a few such runs drag the mean. The CPU
# column (user + system) shows the work itself, without the wait for a core.
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() {  # awk condition
  if awk "BEGIN { exit !($1) }"; then echo PASS; else echo FAIL; fi
}
fmt='%-40s %8s %9s %14s %7s %7s  %-24s %s\n'
printf "$fmt" "run" "ligands" "median ms" "mean±sd ms" "cpu ms" "peak MB" "time target (median)" "memory < 16 MB"
printf "$fmt" "----------------------------------------" "--------" "---------" "--------------" "-------" "-------" \
  "------------------------" "--------------"
for c in "${large[@]}"; do
  if [[ -n ${mean[$c]:-} ]]; then
    ratio=$(awk -v a="${med[$c]}" -v b="${med[$c.floor]}" 'BEGIN { printf "%.2f", a / b }')
    cratio=$(awk -v a="${cpu[$c]}" -v b="${cpu[$c.floor]}" 'BEGIN { printf "%.1f", a / b }')
    printf "$fmt" "${large_label[$c]}" "${ligands[$c]}" "$(ms "${med[$c]}")" "$(ms "${mean[$c]}")±$(ms "${sd[$c]}")" \
      "$(ms "${cpu[$c]}")" "$(mb "${rss[$c]}")" "${ratio}x floor: $(verdict "$ratio <= 4")" \
      "$(verdict "${rss[$c]} < 16384")"
    printf "$fmt" "  I/O floor: cat of the same bytes" "" "$(ms "${med[$c.floor]}")" \
      "$(ms "${mean[$c.floor]}")±$(ms "${sd[$c.floor]}")" \
      "$(ms "${cpu[$c.floor]}")" "" "(cpu ratio ${cratio}x)" ""
  else
    printf "$fmt" "${large_label[$c]}" "" "" "" "" "" "${verdict_run[$c]}" ""
  fi
done
for p in "${patho[@]}"; do
  if [[ -n ${mean[$p]:-} ]]; then
    printf "$fmt" "${label_of[$p]}" "${ligands[$p]}" "$(ms "${med[$p]}")" "$(ms "${mean[$p]}")±$(ms "${sd[$p]}")" \
      "$(ms "${cpu[$p]}")" "$(mb "${rss[$p]}")" "< 1 s: $(verdict "${med[$p]} < 1")" \
      "$(verdict "${rss[$p]} < 16384")"
  else
    printf "$fmt" "${label_of[$p]}" "" "" "" "" "" "${verdict_run[$p]}" ""
  fi
done
