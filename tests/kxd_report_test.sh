#!/usr/bin/env bash
# The readings of tools/kxd-report.sh that the checks of kxd rest on: the painting
# strokes and what kxd could not paint, from its messages, and the pixels of one
# picture outside the other by film-diff.
#
#   tests/kxd_report_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: tests/kxd_report_test.sh BUILD_DIR}")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/kxd-report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() { # name expected got
    if [[ $2 != "$3" ]]; then
        echo "FAIL $1: expected \"$2\", got \"$3\""
        failures=$((failures + 1))
    fi
}

# kxd's standard output: name, text, strokes, width.
while IFS='|' read -r name text strokes width; do
    printf '%b' "$text" >"$work/out"
    expect "$name strokes" "$strokes" "$(kxd_painted_strokes "$work/out")"
    expect "$name width" "$width" "$(kxd_paint_width "$work/out")"
done <<'EOF_CASES'
painted|kxd: a.274: 37 blocks, 10 D-codes; aperture list a.apt\nkxd: painted: 1234 strokes with D97 (5 mil), 12 areas\n|1234|5
wider|kxd: painted: 7 strokes with D10 (7.5 mil), 1 areas\n|7|7.5
pens|kxd: painted: 114 strokes with D11 (5 mil): 97 strokes, D12 (80 mil): 17 strokes, 1 areas\n|114|5
absent|kxd: a.274: 37 blocks, 10 D-codes; aperture list a.apt\n|0|
other form|kxd: painted: 1234 strokes\nkxd: painted 12 strokes with D97 (5 mil), 12 areas\n|0|
EOF_CASES

# kxd's standard output and its aperture list: name, output, list, the narrowest paint
# aperture.
while IFS='|' read -r name out list narrowest; do
    printf '%b' "$out" >"$work/out"
    printf '%b' "$list" >"$work/list"
    expect "$name narrowest" "$narrowest" "$(kxd_narrowest_paint_width "$work/out" "$work/list")"
done <<'EOF_CASES'
one pen|kxd: painted: 1234 strokes with D97 (5 mil), 12 areas\n|# painted with D97 (5 mil): 1234 strokes, 12 areas\nD97 - C 5 5 0 - - 0 1234 paint aperture\n|5
pens on one line|kxd: painted: 40 strokes with D12 (20 mil), 300 with D11 (8 mil), 9 with D10 (2.5 mil), 3 areas\n||2.5
pens in the list only||# new source template x_mils y_mils hole_mils vertices rotation flashes strokes done\nD10 D10 C 60 60 0 - - 4 0 kept\nD11 - C 40 40 0 - - 0 88 paint aperture\nD12 D11 C 12 12 0 - - 3 17 kept; also the paint aperture\nD13 - R 39 59 0 - - 0 5 paint aperture\n|12
a kept aperture narrower than the pens||D10 D10 C 2 2 0 - - 4 0 kept\nD11 - C 8 8 0 - - 0 88 paint aperture\n|8
nothing painted|kxd: a.274: 37 blocks, 10 D-codes; aperture list a.apt\n|D10 D10 C 5 5 0 - - 4 0 kept\n|
EOF_CASES

# Half the narrowest paint aperture and a pixel, in whole pixels: width, dpi, distance.
while read -r width dpi distance; do
    expect "outside distance for $width mil at $dpi dpi" "$distance" "$(kxd_outside_distance "$width" "$dpi")"
done <<'EOF_CASES'
5 1000 3
2 1000 2
8 1000 5
5 500 2
40 250 6
EOF_CASES

# kxd's standard output and error: name, text, what it could not paint.
while IFS='|' read -r name text unpainted; do
    printf '%b' "$text" >"$work/messages"
    expect "$name" "$unpainted" "$(kxd_unpainted "$work/messages")"
done <<'EOF_CASES'
regions|kxd: not exposed: 2 regions, 0 objects of clear polarity (painting comes later)\nkxd: a.gbr:96:1: warning: a region (G36/G37): not exposed; painting regions comes later\n|regions
clear and negative|kxd: not exposed: 0 regions, 2703 objects of clear polarity (painting comes later)\nkxd: a.gbr:259:1: warning: a negative image (IPNEG): written as a positive one; painting it comes later in %IPNEG*%\nkxd: a.gbr:3165:1: warning: clear polarity (LPC): its objects are not exposed; painting them comes later in %LPC*%\n|clear,negative
apertures|kxd: a.gbr:62:1: warning: an aperture no wheel exposes as defined (macro, polygon or turned): it keeps a D-code of its own; painting it comes later\n|apertures
something else|kxd: a.gbr:9:1: warning: an object kxd cannot paint\n|other
all painted|kxd: painted: 7 strokes with D10 (5 mil), 1 areas\nkxd: a.gbr:9:1: warning: a shape narrower than the paint width: exposed by its centre line\n|
EOF_CASES

# Pictures of 12 by 3 pixels, dark on light: the original dark at (0, 1); the other
# dark at (X, 1). At the paint width of 5 pixels a pixel 5 away is within it, one 6
# away outside.
picture() { # x file
    { printf 'P5\n12 3\n255\n'
      for ((y = 0; y < 3; ++y)); do
          for ((x = 0; x < 12; ++x)); do
              if [[ $y -eq 1 && $x -eq $1 ]]; then printf '\000'; else printf '\377'; fi
          done
      done; } >"$2"
}
picture 0 "$work/original.pgm"
for case in "5 1 1 0 0" "6 1 1 1 1" "11 1 1 1 1"; do
    read -r x dark1 dark2 outside inside <<<"$case"
    picture "$x" "$work/flat.pgm"
    expect "dark pixel at $x" "$dark1 $dark2 $outside $inside" \
        "$(film_diff_counts "$build/tools/film-diff" "$work/flat.pgm" "$work/original.pgm" 5)"
done
picture 3 "$work/flat.pgm"
expect "pixels that differ" "1 1 1 1" \
    "$(film_diff_counts "$build/tools/film-diff" "$work/flat.pgm" "$work/original.pgm" 0)"

if ((failures > 0)); then exit 1; fi
echo "kxd report readings: all cases pass"
