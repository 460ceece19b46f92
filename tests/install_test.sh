#!/usr/bin/env bash
# `cmake --install` into a fresh prefix, then the installed programs and pages as an
# operator meets them: each program runs from PREFIX/bin and its --help names its
# page, each page is in PREFIX/share/man/manN and man reads it without a warning,
# and `MANPATH=PREFIX/share/man man kpx` finds kpx's page.
#   bash tests/install_test.sh CMAKE BUILD_DIR SOURCE_DIR PROGRAM...
# Exits 77 (skipped) after the install checks when man is missing.
set -uo pipefail
cmake=${1:?usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR PROGRAM...}
build_dir=${2:?}
source_dir=${3:?}
shift 3
programs=("$@")

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
finish() {
    if [ $failures -gt 0 ]; then
        echo "$failures failure(s)"
        exit 1
    fi
}

if ! output=$("$cmake" --install "$build_dir" --prefix "$prefix" 2>&1); then
    echo "$output"
    fail "cmake --install $build_dir --prefix $prefix"
    finish
fi

for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not installed in bin/"
done

# Each program: the version, and the help's last line naming the pages to read.
for program in kpx ktx plotter-sim kxd; do
    binary="$prefix/bin/$program"
    [ -x "$binary" ] || continue
    version=$("$binary" --version)
    [ $? -eq 0 ] || fail "$program --version: exit status not 0"
    [[ $version =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
        fail "$program --version printed \"$version\""
    last_line=$("$binary" --help | tail -n 1)
    [[ $last_line == "See $program(1)"* ]] || fail "$program --help ends with \"$last_line\""
    for page in $(grep -oE '[a-z-]+\([1-9]\)' <<<"$last_line"); do
        name=${page%(*}
        section=${page#*(}
        section=${section%)}
        [ -f "$prefix/share/man/man$section/$name.$section" ] ||
            fail "$program --help names $page, which is not installed"
    done
done

shopt -s nullglob
sources=("$source_dir"/docs/*.[1-9])
[ ${#sources[@]} -gt 0 ] || fail "no manual pages in $source_dir/docs"
installed=()
for source in "${sources[@]}"; do
    file=$(basename "$source")
    target="$prefix/share/man/man${file##*.}/$file"
    if cmp -s "$source" "$target"; then
        installed+=("$target")
    else
        fail "docs/$file is not installed as share/man/man${file##*.}/$file"
    fi
done
finish

if ! command -v man >/dev/null; then
    echo "SKIP: man is missing (bash tools/install-build-tools installs man-db): the" \
        "programs and ${#installed[@]} pages are installed, the pages are not read"
    exit 77
fi

for page in "${installed[@]}"; do
    # MANROFFSEQ empty: no preprocessor line in a page is taken on trust.
    warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -l -E UTF-8 "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $(basename "$page"): $warnings"
    text=$(MANWIDTH=80 man -l -E UTF-8 "$page" 2>/dev/null)
    name=$(basename "${page%.*}")
    grep -q "^ *$name - " <<<"$text" || fail "man -l $(basename "$page") shows no NAME line"
done

found=$(MANPATH="$prefix/share/man" man -w kpx 2>&1)
[ "$found" = "$prefix/share/man/man1/kpx.1" ] ||
    fail "MANPATH=$prefix/share/man man -w kpx gives \"$found\""

finish
echo "installed ${programs[*]} and ${#installed[@]} pages; man reads them without warnings"
