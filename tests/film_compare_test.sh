#!/usr/bin/env bash
# tools/film-compare run whole: kpx plots into the simulated plotter and gerbv draws the
# same file. A board that kpx plots right must come out with no pixel beyond the
# distance either way, also mirrored and offset on the film and with its labels left
# out; a gerbv copy moved by 10 mils, or the labels kept, must not. The film's pixels
# outside gerbv's picture are counted at a distance of their own.
#
#   tests/film_compare_test.sh BUILD_DIR
#
# Skips (status 77) when gerbv, rsvg-convert or ImageMagick's convert is missing.
set -euo pipefail

build=$(realpath "${1:?usage: tests/film_compare_test.sh BUILD_DIR}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for tool in gerbv rsvg-convert convert; do
    if ! command -v $tool >/dev/null; then
        echo "skipped: $tool is not installed (Debian packages gerbv, librsvg2-bin, imagemagick)"
        exit 77
    fi
done
export KPX_BUILD_DIR=$build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A board in 0.1 mil: pads of class 12, tracks of class 2 with a clockwise and a
# counter-clockwise arc in multi-quadrant mode, a class 5 track with a single-quadrant
# arc. Every arc follows a draw and every flash a move, as kpx plots them right today;
# kpx reads six characters of a coordinate, its sign included (J-5000, not J-005000).
cat >board.gbr <<'EOF'
G04 test board, 0.1 mil*
G54D12*
X010000Y010000D03*
X030000Y010000D03*
X030000Y020000D03*
G54D10*
X010000Y010000D02*
X020000Y010000D01*
X020000Y015000D01*
G75*
G02X025000Y020000I005000J000000D01*
G03X030000Y015000I000000J-5000D01*
G01X030000Y010000D01*
X005000Y005000D02*
G54D11*
X005000Y025000D01*
G74*
G02X010000Y030000I005000J000000D01*
X015000Y030000D01*
M02*
EOF
# D10 class 2, D11 class 5, D12 class 12.
awk 'BEGIN { split("0 0 0 0 0 0 0 0 0 2 5 12", kind, " ")
             for (n = 1; n <= 249; ++n) printf "%d%s", (n in kind) ? kind[n] : 0, n % 10 ? "," : "\n" }' \
    >D_code.01
# The same board as gerbv should see it, moved 10 mils to the right: the apertures as
# wide as the film draws their classes (10 plotter units a class, 1.016 units a mil).
{
    printf '%%FSLAX34Y34*%%\n%%MOIN*%%\n'
    printf '%%ADD10C,%.6f*%%\n%%ADD11C,%.6f*%%\n%%ADD12C,%.6f*%%\n' 0.019685 0.049213 0.118110
    awk '{ while (match($0, /X[0-9]+/)) {
               printf "%sX%06d", substr($0, 1, RSTART - 1), substr($0, RSTART + 1, RLENGTH - 1) + 100
               $0 = substr($0, RSTART + RLENGTH) }
           print }' board.gbr
} >moved.gbr
# With a label on the film, written at the end of the last track.
sed 's/^M02\*$/G56D10TEST*\nM02*/' board.gbr >labelled.gbr

failures=0
# name, expected exit status, expected counts line (a regular expression), arguments.
check() {
    local name=$1 status=$2 pattern=$3
    shift 3
    local got=0
    "$root/tools/film-compare" "$@" >out.txt 2>err.txt || got=$?
    local beyond dark
    beyond=$(grep '^beyond' out.txt || true)
    dark=$(sed -n 's/^dark pixels: film \([0-9]*\), gerbv \([0-9]*\)$/\1 \2/p' out.txt)
    if [[ $got -ne $status ]] || ! [[ $beyond =~ ^$pattern$ ]]; then
        echo "FAIL $name: status $got (expected $status), \"$beyond\" (expected $pattern)"
        cat out.txt err.txt
        failures=$((failures + 1))
    elif ! read -r film gerbv <<<"$dark" || ((film < 10000 || gerbv < 10000)); then
        echo "FAIL $name: too little exposed to compare: $dark"
        failures=$((failures + 1))
    else
        echo "ok   $name: $beyond"
    fi
}

none='beyond 2 px: film only 0, gerbv only 0'
both='beyond 2 px: film only [1-9][0-9]*, gerbv only [1-9][0-9]*'
check "the board" 0 "$none" --divisor 10 --dcode-file D_code.01 --diff board.png board.gbr
check "mirrored, offset" 0 "$none" --divisor 10 --dcode-file D_code.01 --mirror --offset 0.5,1 \
    board.gbr
check "gerbv's copy moved" 1 "$both" --divisor 10 --dcode-file D_code.01 board.gbr moved.gbr
check "moved, within 12 px" 0 'beyond 12 px: film only 0, gerbv only 0' --divisor 10 \
    --dcode-file D_code.01 --distance 12 board.gbr moved.gbr
check "a label left out" 0 "$none" --divisor 10 --dcode-file D_code.01 labelled.gbr
check "a label kept" 1 'beyond 2 px: film only [1-9][0-9]*, gerbv only 0' --divisor 10 \
    --dcode-file D_code.01 --labels labelled.gbr
check "the demo's top copper" 0 "$none" --divisor 10 --dcode-file "$root/demo/D_code.01" \
    "$root/demo/top.gbr"

# --outside counts the film's pixels beyond its own distance from gerbv's, beside the
# counts of --distance: the film 10 mils left of gerbv's copy has some beyond 2 pixels
# and none beyond 12.
for case in "2 [1-9][0-9]*" "12 0"; do
    read -r px count <<<"$case"
    status=0
    "$root/tools/film-compare" --divisor 10 --dcode-file D_code.01 --outside "$px" board.gbr moved.gbr \
        >out.txt 2>err.txt || status=$?
    line=$(grep '^outside' out.txt || true)
    pattern="^outside $px px: film only $count\$"
    if [[ $status -ne 1 ]] || ! [[ $line =~ $pattern ]] || ! grep -q '^beyond 2 px: ' out.txt; then
        echo "FAIL outside $px px: status $status (expected 1), \"$line\" (expected $pattern)"
        cat out.txt err.txt
        failures=$((failures + 1))
    else
        echo "ok   outside $px px: $line"
    fi
done

# The difference picture covers the window that the comparison names.
check "the board, for its picture" 0 "$none" --divisor 10 --dcode-file D_code.01 --diff board.png \
    board.gbr
size=$(sed -n 's/.*(\([0-9]*x[0-9]*\) px)$/\1/p' out.txt)
picture=$(identify -format '%wx%h' board.png 2>/dev/null || true)
if [[ -z $size || $picture != "$size" ]]; then
    echo "FAIL the difference picture: $picture, the window $size"
    failures=$((failures + 1))
fi

# Usage errors say so.
status=0
"$root/tools/film-compare" --divisor 7 board.gbr >/dev/null 2>err.txt || status=$?
if [[ $status -ne 2 ]] || ! grep -q 'divisor takes 1, 10, 100 or 1000' err.txt; then
    echo "FAIL a divisor of 7: status $status"
    failures=$((failures + 1))
fi

[[ $failures -eq 0 ]]
