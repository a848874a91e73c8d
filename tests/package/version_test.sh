#!/usr/bin/env bash
# The version from the commit: cmake/Version.cmake gives HEAD's committer
# date in UTC and its hash as git itself formats them, and zorb --version
# prints what the build wrote.
#
#   version_test.sh SOURCE_DIR ZORB RELEASE GENERATED_DIR
set -euo pipefail

source_dir="$1"
zorb="$2"
release="$3"
generated="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
    printf 'FAILED: %s\n' "$*" >&2
    exit 1
}

first="$("$zorb" --version | head -n 1)"
[ "$first" = "zorb $(cat "$generated/package-version")" ] ||
    fail "zorb --version says '$first', the build wrote '$(cat "$generated/package-version")'"

cmake -DSOURCE_DIR="$source_dir" -DRELEASE="$release" -DOUTPUT_DIR="$work" \
    -DMAN_PAGE="$source_dir/doc/zorb.1" -P "$source_dir/cmake/Version.cmake"
version="$(cat "$work/package-version")"
if command -v git >/dev/null 2>&1 && git -C "$source_dir" rev-parse HEAD >/dev/null 2>&1; then
    date="$(TZ=UTC git -C "$source_dir" log -1 --format=%cd --date=format-local:%Y%m%d HEAD)"
    hash="$(git -C "$source_dir" rev-parse HEAD)"
    [ "$version" = "$release+git$date.${hash:0:7}" ] || fail "version $version, HEAD is $release+git$date.${hash:0:7}"
else
    [ "$version" = "$release" ] || fail "without git history the version is $version"
fi
grep -q "^\.TH ZORB 1 \"[^\"]*\" \"zorb $version\"" "$work/zorb.1" || fail "the manual page's title line does not name $version"
! grep -q '@ZORB_VERSION@' "$work/zorb.1" || fail "the manual page keeps @ZORB_VERSION@"
