#!/usr/bin/env bash
# The include order check (tools/include_order.cmake) on small trees of its own: each
# case adds one include to a tree that keeps the order, and the check must hold or
# refuse it, naming the file and the folder it may not use.
#
#   bash tests/include_order_test.sh CMAKE SOURCE_DIR
set -uo pipefail
cmake=${1:?usage: include_order_test.sh CMAKE SOURCE_DIR}
source=${2:?usage: include_order_test.sh CMAKE SOURCE_DIR}
check=$source/tools/include_order.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A file of each folder, none including another.
files=(platform/a.h gerber/b.h gerber/b2.h formats/f.h screens/s.h plot/c.h driver/d.h
       translator/t.h importer/reading/r.h importer/image/i.h importer/painting/p.h
       importer/writing/w.h importer/k.h
       plot/c_test.cpp tests/support/x.h tools/y.cpp)

# file | the include it gets | expected: "holds" or the text of the refusal
cases=(
    "importer/k.h|importer/writing/w.h|holds"
    "importer/writing/w.h|importer/reading/r.h|holds"
    "importer/reading/r.h|formats/f.h|holds"
    "importer/painting/p.h|formats/f.h|holds"
    "importer/painting/p.h|importer/image/i.h|holds"
    "formats/f.h|importer/image/i.h|formats/f.h includes importer/image/i.h: formats may not use importer/image"
    "plot/c_test.cpp|importer/k.h|holds"
    "tools/y.cpp|importer/painting/p.h|holds"
    "driver/d.h|formats/f.h|holds"
    "platform/a.h|gerber/b.h|platform/a.h includes gerber/b.h: platform may not use gerber"
    "gerber/b.h|formats/f.h|gerber/b.h includes formats/f.h: gerber may not use formats"
    "plot/c.h|driver/d.h|plot/c.h includes driver/d.h: plot may not use driver"
    "translator/t.h|plot/c.h|translator/t.h includes plot/c.h: translator may not use plot"
    "importer/reading/r.h|plot/c.h|importer/reading/r.h includes plot/c.h: importer/reading may not use plot"
    "importer/image/i.h|importer/painting/p.h|importer/image/i.h includes importer/painting/p.h: importer/image may not use importer/painting"
    "importer/writing/w.h|importer/k.h|importer/writing/w.h includes importer/k.h: importer/writing may not use importer"
    "gerber/b.h|gerber/b2.h+gerber/b2.h>gerber/b.h|a circle of includes: gerber/b.h includes gerber/b2.h includes gerber/b.h"
    "tests/support/x.h|tests/support/x.h|a circle of includes: tests/support/x.h includes tests/support/x.h"
    "newfolder/n.h||newfolder/n.h: the folder newfolder has no place in the include order"
)

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$entry"
    tree=$work/tree
    rm -rf "$tree"
    for f in "${files[@]}" "$file"; do
        mkdir -p "$tree/$(dirname "$f")"
        touch "$tree/$f"
    done
    # "a+b>c": a includes a's target, and b includes c.
    first=${include%%+*}
    [[ -n $first ]] && echo "#include \"$first\"" >>"$tree/$file"
    if [[ $include == *+* ]]; then
        more=${include#*+}
        echo "#include \"${more#*>}\"" >>"$tree/${more%%>*}"
    fi
    output=$("$cmake" -DROOT="$tree" -P "$check" 2>&1)
    status=$?
    if [[ $expected == holds ]]; then
        if [[ $status -ne 0 || $output != *"include order holds"* ]]; then
            echo "FAIL: $file including $include should hold; got ($status):"
            echo "$output"
            failures=$((failures + 1))
        fi
    elif [[ $status -eq 0 || $output != *"$expected"* ]]; then
        echo "FAIL: $file including $include should be refused with \"$expected\"; got ($status):"
        echo "$output"
        failures=$((failures + 1))
    fi
done

# The project's own tree keeps the order.
if ! output=$("$cmake" -DROOT="$source" -P "$check" 2>&1); then
    echo "FAIL: the project's tree is against the include order:"
    echo "$output"
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "$failures of ${#cases[@]} cases and the tree failed"
    exit 1
fi
echo "include order: ${#cases[@]} cases as expected, the project's tree holds"
