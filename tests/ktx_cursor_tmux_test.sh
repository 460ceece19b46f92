#!/usr/bin/env bash
# ktx in a real terminal: tmux runs it in a window of 80 x 25, the test types the demo
# board's form with send-keys, and at each field asks tmux where the terminal's cursor
# stands and whether it shows. It must stand where the field's next character goes
# while a line is typed, and be hidden at the shape table's list; after [G] ktx says on
# the shell's screen what it wrote.
#   bash tests/ktx_cursor_tmux_test.sh KTX_BINARY DEMO_FOLDER
# Exits 77 (skipped) when tmux is missing.
set -uo pipefail
ktx=$(realpath "${1:?usage: ktx_cursor_tmux_test.sh KTX_BINARY DEMO_FOLDER}")
demo=$(realpath "${2:?usage: ktx_cursor_tmux_test.sh KTX_BINARY DEMO_FOLDER}")

if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is missing (Debian package tmux)"
    exit 77
fi

work=$(mktemp -d)
socket="$work/tmux.socket"
# A server of its own, with no status line (all 25 rows are the window's) and the
# pane kept once ktx has ended, to read what it said.
printf 'set -g status off\nset -g remain-on-exit on\n' >"$work/tmux.conf"
t() { tmux -S "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
    t kill-server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

cp "$demo"/ktx.inf "$demo"/top.gbr "$demo"/bottom.gbr "$demo"/silk.gbr "$work/"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

screen() { t capture-pane -p -t ktx; }

# Waits up to 5 s until the pane shows `text`.
wait_for_text() {
    local text=$1
    for _ in $(seq 100); do
        screen | grep -qF -- "$text" && return 0
        sleep 0.05
    done
    return 1
}

# Waits up to 5 s until the cursor is shown at (row, column) counted from 1, as the
# screens count, or hidden when the column is "hidden".
expect_cursor() {
    local what=$1 row=$2 column=$3 wanted now
    if [[ $column == hidden ]]; then
        wanted=hidden
    else
        wanted="$((column - 1)),$((row - 1)),1"
    fi
    for _ in $(seq 100); do
        now=$(t display -p -t ktx '#{cursor_x},#{cursor_y},#{cursor_flag}')
        [[ ${now##*,} == 0 ]] && [[ $wanted == hidden ]] && return 0
        [[ $now == "$wanted" ]] && return 0
        sleep 0.05
    done
    fail "$what: the cursor is at x,y,shown $now (from 0), not $wanted"
    screen
}

# Types `text` literally, then expects the cursor at (row, column).
type_then() {
    local what=$1 text=$2 row=$3 column=$4
    [[ -n $text ]] && t send-keys -t ktx -l -- "$text"
    expect_cursor "$what" "$row" "$column"
}

enter_then() {
    local what=$1 row=$2 column=$3
    t send-keys -t ktx Enter
    expect_cursor "$what" "$row" "$column"
}

t new-session -d -s ktx -x 80 -y 25 -c "$work" \
    "TERM=xterm-256color '$ktx'; echo \"ktx ended with status \$?\"; sleep 600"
if ! wait_for_text "Output PCB Filename"; then
    fail "ktx's form did not show"
    screen
    exit 1
fi
size=$(t display -p -t ktx '#{pane_width}x#{pane_height}')
[[ $size == 80x25 ]] || fail "the window is $size, not 80x25"

# The form: each field's first cell, then after its name, then the next field.
expect_cursor "PCB, before typing" 5 15
type_then "PCB, after demo.pcb" "demo.pcb" 5 23
enter_then "Top" 10 15
type_then "Top, after top.gbr" "top.gbr" 10 22
enter_then "Mid 1" 11 15
enter_then "Mid 2" 12 15
enter_then "Mid 3" 13 15
enter_then "Mid 4" 14 15
enter_then "*Bottem" 15 15
type_then "*Bottem, after bottom.gbr" "bottom.gbr" 15 25
enter_then "Top Ovl" 16 15
type_then "Top Ovl, after silk.gbr" "silk.gbr" 16 23
enter_then "Bot Ovl" 17 15
enter_then "Date Format" 7 52
type_then "Date Format, after 10" "10" 7 54

# The shape table: no line is typed while the bar moves.
t send-keys -t ktx Enter
wait_for_text "Assigement D_code" || fail "the shape table did not show"
expect_cursor "the shape table's list" 0 hidden
# Enter edits the barred code: X size, Y size and shape in turn, then the list again.
enter_then "X size" 6 18
type_then "X size, after 8" "8" 6 19
enter_then "Y size" 6 27
type_then "Y size, after 8" "8" 6 28
enter_then "shape" 6 36
type_then "shape, after 1" "1" 6 37
enter_then "the list after the edit" 0 hidden

t send-keys -t ktx g
if wait_for_text "ktx ended with status"; then
    screen | grep -qF "ktx ended with status 0" || fail "ktx failed: $(screen | grep -F ktx)"
    screen | grep -qE "^ktx: wrote demo\.pcb: [0-9]+ track and [0-9]+ pad records from 3 layer files$" ||
        fail "no line saying what ktx wrote: $(screen | grep -F ktx)"
else
    fail "ktx did not end after [G]"
    screen
fi
[[ -s $work/demo.pcb ]] || fail "no demo.pcb written"

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "ok: the cursor stood at every field of the form and the shape table"
