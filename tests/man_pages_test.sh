#!/usr/bin/env bash
# The manual pages in docs/ as groff reads them: every page formats without a single
# warning, its title line names it as its file does, the pages it refers to exist,
# and every environment variable that the programs read is described in one of them.
#   bash tests/man_pages_test.sh SOURCE_DIR
# Exits 77 (skipped) when groff is missing.
set -uo pipefail
source_dir=${1:?usage: man_pages_test.sh SOURCE_DIR}
docs="$source_dir/docs"

if ! command -v groff >/dev/null; then
    echo "SKIP: groff is missing (bash tools/install-build-tools installs it)"
    exit 77
fi

# Pages of other packages that the pages may refer to.
external=""

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

shopt -s nullglob
pages=("$docs"/*.[1-9])
[ ${#pages[@]} -gt 0 ] || fail "no manual pages in $docs"

for page in "${pages[@]}"; do
    file=$(basename "$page")
    name=${file%.*}
    section=${file##*.}

    warnings=$(groff -ww -z -man "$page" 2>&1)
    status=$?
    [ $status -eq 0 ] || fail "$file: groff exit status $status"
    [ -z "$warnings" ] || fail "$file: groff says: $warnings"

    # .TH KPX\-FILES 5 ...: the title is the file's name in capitals.
    read -r _ title title_section _ < <(grep -m1 '^\.TH ' "$page")
    expected_title=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]' | sed 's/-/\\-/g')
    [ "$title" = "$expected_title" ] || fail "$file: .TH title is $title, not $expected_title"
    [ "$title_section" = "$section" ] || fail "$file: .TH section is $title_section, not $section"

    # References, as in ".BR kpx\-files (5),": each is a page of docs/, or one of
    # another package named in `external`.
    while read -r reference; do
        target=$(printf '%s' "$reference" | sed -E 's/^\.BR ([^ ]+) \(([1-9])\).*/\1.\2/; s/\\-/-/g')
        [[ " $external " == *" $target "* ]] && continue
        [ -f "$docs/$target" ] || fail "$file: refers to $target, which docs/ lacks"
    done < <(grep -E '^\.BR [^ ]+ \([1-9]\)' "$page")
done

# Every variable the programs take from their environment has its entry (".B NAME"
# under ENVIRONMENT) in a page, so an operator can find what changes their behaviour.
programs=(platform gerber screens plot driver translator tools/plotter_sim)
variables=$(cd "$source_dir" && grep -rhoE 'getenv\("[A-Z_0-9]+"' --include='*.cpp' \
    --include='*.h' --exclude='*_test.cpp' "${programs[@]}" | sed -E 's/getenv\("//; s/"$//' |
    sort -u)
[ -n "$variables" ] || fail "no getenv calls found under ${programs[*]}"
for variable in $variables; do
    grep -qx "\.B $variable" "${pages[@]}" || fail "no page describes the variable $variable"
done
# The serial ports are chosen by name in a conditional, not a literal getenv call.
for variable in KPX_COM1 KPX_COM2; do
    grep -q "\"$variable\"" "$source_dir/plot/plotter_link.cpp" ||
        fail "plot/plotter_link.cpp no longer reads $variable"
    grep -qx "\.B $variable" "$docs/kpx.1" || fail "kpx.1 does not describe $variable"
done

if [ $failures -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "${#pages[@]} pages: no warnings, titles and references in order"
