#!/bin/sh
# Regenerates foundation/text/ChineseToPinyinTables.cpp from ICU.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -o "$tmp/generate" "$here/GeneratePinyinTables.cpp" $(pkg-config --cflags --libs icu-uc icu-i18n)
"$tmp/generate" "$root/foundation/text/ChineseToPinyinTables.cpp"
