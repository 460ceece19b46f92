# What the checks of kxd read from its messages and from pictures of its films; sourced
# by tools/check-kxd-gerbv and tools/film-compare-kxd, and tried by
# tests/kxd_report_test.sh.

# The painting strokes that kxd reports on standard output, in the line
#   kxd: painted: N strokes with DNN (W mil), A areas
# or, with wider paint apertures,
#   kxd: painted: N strokes with DNN (W mil): N0 strokes, DMM (V mil): N1 strokes, A areas
# (0 when the line is absent: nothing was painted). Reads the files given.
kxd_painted_line='^kxd: painted: ([0-9]+) strokes with D[0-9]+ \(([0-9]+(\.[0-9]+)?) mil\)(: [0-9]+ strokes(, D[0-9]+ \([0-9]+(\.[0-9]+)? mil\): [0-9]+ strokes)+)?, [0-9]+ areas$'
kxd_painted_strokes() {
    sed -nE "s/$kxd_painted_line/\\1/p" "$@" | awk '{ n += $1 } END { print n + 0 }'
}

# The paint aperture's width in mils from that line, the narrowest, which it names
# first; nothing when it is absent.
kxd_paint_width() {
    sed -nE "s/$kxd_painted_line/\\2/p" "$@" | head -1
}

# The narrowest paint aperture in mils: the least of the widths in kxd's lines
#   kxd: painted: N strokes with DNN (W mil)...
# (each "DNN (W mil)" of such a line counts, for kxd may paint with several), the
# "# painted with DNN (W mil)" lines of its aperture list and the rows of the list whose
# last field names a paint aperture (the narrower side of a rectangle). Nothing when
# nothing was painted. Reads the files given: kxd's standard output, its aperture list.
kxd_narrowest_paint_width() {
    cat "$@" | awk '
        function take(w) { w += 0; if (w > 0 && (least == "" || w < least)) least = w }
        /^kxd: painted: / || /^# painted with / {
            s = $0
            while (match(s, /D[0-9]+ \([0-9]+(\.[0-9]+)?( mil)?\)/)) {
                t = substr(s, RSTART, RLENGTH)
                sub(/^D[0-9]+ \(/, "", t)
                take(t)
                s = substr(s, RSTART + RLENGTH)
            }
            next
        }
        /^D[0-9]+ / && /paint aperture/ {
            w = $4 + 0
            if (($3 == "R" || $3 == "O") && $5 + 0 > 0 && $5 + 0 < w) w = $5 + 0
            take(w)
        }
        END { if (least != "") print least }'
}

# The distance in whole pixels beyond which a dark pixel of a painted picture lies
# outside the original: half the narrowest paint aperture, as far as a pen whose centre
# keeps inside an area can reach past its edge, and a pixel of slack for the renderers'
# rounding of an edge, at DPI dots an inch; rounded down, so that the check is never
# looser than that.
kxd_outside_distance() { # width_mils dpi
    awk -v w="$1" -v d="$2" 'BEGIN { printf "%d", w / 2 * d / 1000 + 1 }'
}

# What kxd says it left unexposed because it could not paint it, as words joined by
# commas (regions, clear, negative, apertures, other); nothing when it painted all.
# Reads kxd's standard output and error. kxd counts the regions and clear objects it
# left out in one line ("not exposed: 2 regions, 0 objects of clear polarity ..."),
# and warns of each kind where it meets it.
kxd_unpainted() {
    cat "$@" | awk '
        function add(word) { if (!(word in seen)) { seen[word] = 1; list = list (list == "" ? "" : ",") word } }
        !/not exposed|comes later|cannot paint|could not paint|not painted/ { next }
        match($0, /not exposed: [0-9]+ regions, [0-9]+ objects of clear polarity/) {
            split(substr($0, RSTART, RLENGTH), w, " ")
            if (w[3] + 0 > 0) add("regions")
            if (w[5] + 0 > 0) add("clear")
            next
        }
        /region/ { add("regions"); next }
        /clear polarity|LPC/ { add("clear"); next }
        /negative/ { add("negative"); next }
        /aperture|macro/ { add("apertures"); next }
        { add("other") }
        END { printf "%s", list }'
}

# The counts of film-diff (tools/film_diff.cpp) between two pictures of one window,
# dark on light: "FIRST_DARK SECOND_DARK FIRST_ONLY SECOND_ONLY", where FIRST_ONLY are
# the dark pixels of the first farther than PX pixels from every dark pixel of the
# second. At 0 px the two last are the pixels that differ.
film_diff_counts() { # film-diff first.pgm second.pgm px
    "$1" "$2" "$3" --distance "$4" | awk '
        /^dark pixels:/ { gsub(/,/, ""); a = $4; b = $6 }
        /^beyond/ { gsub(/,/, ""); c = $6; d = $9 }
        END { if (a == "" || c == "") exit 1; print a, b, c, d }'
}
