#!/usr/bin/env bash
# The package for real: tools/package on a clone of HEAD (so that a work
# tree with uncommitted changes can run it), lintian, apt-get install,
# the installed program and manual page, apt-get remove, and nothing of it
# left outside /etc. Needs root and apt; otherwise it is skipped (77). A
# zorb package installed before is never touched: the test is skipped.
#
#   install_test.sh SOURCE_DIR [JOBS]
set -euo pipefail

source_dir="$1"
jobs="${2:-5}"
skip() {
    printf 'skipped: %s\n' "$*"
    exit 77
}
fail() {
    printf 'FAILED: %s\n' "$*" >&2
    exit 1
}
status_of_zorb() {
    dpkg-query -W -f='${db:Status-Status}' zorb 2>/dev/null || echo not-installed
}

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null 2>&1 || skip "no apt-get on this machine"
before="$(status_of_zorb)"
[ "$before" = not-installed ] || skip "a zorb package is on this machine already ($before); the test installs and removes its own, so remove that one first"
for tool in git lintian man dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || fail "needs $tool (tools/install-deps installs it)"
done

work="$(mktemp -d)"
ours=0
cleanup() {
    # Whatever failed, the machine is left without the package.
    if [ "$ours" -eq 1 ] && [ "$(status_of_zorb)" != not-installed ]; then
        dpkg --purge zorb >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== a clone of HEAD"
git init -q "$work/src"
git -C "$work/src" fetch -q "$source_dir" HEAD
git -C "$work/src" checkout -q --detach FETCH_HEAD
commit="$(git -C "$work/src" rev-parse HEAD)"

echo "== tools/package -j $jobs"
(cd "$work/src" && tools/package -j "$jobs")
arch="$(dpkg --print-architecture)"
shopt -s nullglob
debs=("$work"/src/zorb_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one package, found ${#debs[@]}"
deb="${debs[0]}"
name="${deb##*/}"
[[ "$name" =~ ^zorb_1\.44\+git[0-9]{8}\.${commit:0:7}_${arch}\.deb$ ]] || fail "package name $name"
version="${name#zorb_}"
version="${version%_*}"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
[ -z "$(find "$work/src" -maxdepth 1 -name '.zorb_*')" ] || fail "a partial package was left beside $name"

echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports an error"

echo "== apt-get install ./$name"
ours=1
(cd "$work/src" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$name" </dev/null)
[ "$(status_of_zorb)" = installed ] || fail "zorb is not installed after apt-get install"

first="$(/usr/bin/zorb --version | head -n 1)"
[ "$first" = "zorb $version" ] || fail "zorb --version says '$first', the package is $version"
page="$(man -w zorb || true)"
if [ "$page" != /usr/share/man/man1/zorb.1.gz ]; then
    # Slim images tell dpkg to leave manual pages out.
    excluded="$(grep -ls 'path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/* || true)"
    fail "man -w zorb gives '$page'${excluded:+ (dpkg leaves manual pages out: path-exclude in $excluded)}"
fi
man -l "$page" 2>/dev/null | grep -q "zorb $version" || fail "the manual page does not name $version"

echo "== forecast and sked in an empty folder"
mkdir "$work/empty"
(
    cd "$work/empty"
    /usr/bin/zorb forecast --own JO40AB --partner JO60AA --date 2026-08-12 >"$work/forecast.txt"
    /usr/bin/zorb sked --own JO40AB --partner JO60AA --date 2026-08-12 >"$work/sked.txt"
)
head -n 1 "$work/forecast.txt" | grep -qx 'THE ORBITRACE TIMING ORACLE - zorb 1.44 forecast 2026-08-12, 00-24 UTC' ||
    fail "forecast: $(head -n 1 "$work/forecast.txt")"
head -n 1 "$work/sked.txt" | grep -qx 'THE ORBITRACE TIMING ORACLE - zorb 1.44 sked, night of 2026-08-12' ||
    fail "sked: $(head -n 1 "$work/sked.txt")"
[ -z "$(ls -A "$work/empty")" ] || fail "the commands wrote into the folder: $(ls -A "$work/empty")"

# The installed program finds its chart plugin and font configuration
# under /usr, not beside a build.
echo "== a chart from the installed program"
/usr/bin/zorb forecast --own JO40AB --partner JO60AA --date 2026-08-12 --output "$work/day.png" ||
    fail "the installed zorb drew no chart"
[ "$(head -c 8 "$work/day.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "day.png is no PNG"

echo "== apt-get remove zorb"
dpkg -L zorb >"$work/files"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq zorb </dev/null
left=()
while IFS= read -r path; do
    case "$path" in /etc | /etc/* | /. | "") continue ;; esac
    [ -e "$path" ] || [ -L "$path" ] || continue
    # A folder stays when other packages have files in it.
    if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
    left+=("$path")
done <"$work/files"
[ "${#left[@]}" -eq 0 ] || fail "left after apt-get remove: ${left[*]}"
after="$(status_of_zorb)"
[ "$after" = not-installed ] || [ "$after" = config-files ] || fail "zorb is $after after apt-get remove"
echo "package test passed: $name"
