#!/usr/bin/env bash
# zorb --version names the release and the commit the build was made from,
# as git itself gives its committer date in UTC and its hash.
#
#   version_test.sh SOURCE_DIR ZORB RELEASE
set -euo pipefail

source_dir="$1"
zorb="$2"
release="$3"
first="$("$zorb" --version | head -n 1)"
if ! command -v git >/dev/null 2>&1 || ! git -C "$source_dir" rev-parse HEAD >/dev/null 2>&1; then
    [ "$first" = "zorb $release" ] || { echo "FAILED: without git history zorb --version says '$first'" >&2; exit 1; }
    exit 0
fi
date="$(TZ=UTC git -C "$source_dir" log -1 --format=%cd --date=format-local:%Y%m%d HEAD)"
hash="$(git -C "$source_dir" rev-parse HEAD)"
expected="zorb $release+git$date.${hash:0:7}"
if [ "$first" != "$expected" ]; then
    echo "FAILED: zorb --version says '$first', HEAD is '$expected' (built before the last commit? build again)" >&2
    exit 1
fi
