#!/usr/bin/env bash
# Builds each layer probe: the refused ones must fail because the header is not found
# (not for any other reason), the allowed ones must build.
# Usage: probe.sh CMAKE BUILD_DIR --refused TARGET|LAYER|HEADER... --allowed TARGET|LAYER|HEADER...
set -uo pipefail
cmake=$1
build=$2
shift 2
failures=0
kind=
for arg in "$@"; do
    case $arg in
        --refused | --allowed) kind=$arg; continue ;;
    esac
    IFS='|' read -r target layer header <<<"$arg"
    output=$("$cmake" --build "$build" --target "$target" 2>&1)
    rc=$?
    if [ "$kind" = --refused ]; then
        if [ $rc -eq 0 ]; then
            echo "FAIL: $layer may include $header"
            failures=$((failures + 1))
        elif ! grep -qF "$header: No such file or directory" <<<"$output"; then
            echo "FAIL: $layer including $header failed for another reason:"
            echo "$output"
            failures=$((failures + 1))
        else
            echo "ok: $layer cannot include $header"
        fi
    elif [ $rc -ne 0 ]; then
        echo "FAIL: $layer cannot include $header:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok: $layer includes $header"
    fi
done
[ $failures -eq 0 ]
