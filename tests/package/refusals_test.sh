#!/usr/bin/env bash
# tools/package refuses, with one line naming the cause and no package
# left behind: a missing tool, uncommitted changes, a tree without git, a
# bad job count. Each case stops before the build, so this runs anywhere.
#
#   refusals_test.sh SOURCE_DIR
set -euo pipefail

source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

git init -q "$work/src"
git -C "$work/src" fetch -q "$source_dir" HEAD
git -C "$work/src" checkout -q --detach FETCH_HEAD
git -C "$work/src" archive HEAD | { mkdir "$work/plain" && tar -x -C "$work/plain"; }

# A PATH with every tool tools/package checks up to, not including, one.
tools=(git cmake ninja g++ dpkg dpkg-deb dpkg-buildflags dpkg-shlibdeps)
path_without() {
    local dir="$work/bin-$1" tool
    mkdir -p "$dir"
    for tool in "${tools[@]}"; do
        [ "$tool" = "$1" ] && break
        ln -sf "$(command -v "$tool")" "$dir/$tool"
    done
    echo "$dir"
}

# expect STATUS TREE MESSAGE [ENV...] -- ARGS...: that exit status (1 a
# failure, 2 bad usage), that one line on stderr, nothing made.
expect() {
    local want="$1" tree="$2" message="$3" status=0
    shift 3
    local env=()
    while [ "$1" != -- ]; do env+=("$1"); shift; done
    shift
    env "${env[@]}" "$BASH" "$tree/tools/package" "$@" >"$work/out" 2>"$work/err" || status=$?
    if [ "$status" -ne "$want" ] || [ "$(cat "$work/err")" != "tools/package: $message" ] ||
        [ -n "$(find "$tree" -maxdepth 1 -name '*zorb_*.deb*')" ] || [ -e "$tree/build-package" ]; then
        printf 'FAILED: %s\n  status %s, stderr: %s\n' "$message" "$status" "$(cat "$work/err")" >&2
        failures=$((failures + 1))
    fi
}

tree="$work/src"
expect 1 "$tree" "needs git, which is not installed (tools/install-deps installs it)" PATH=/nonexistent -- -j 2
expect 1 "$tree" "needs dpkg-shlibdeps, which is not installed (tools/install-deps installs it)" \
    "PATH=$(path_without dpkg-shlibdeps)" --
expect 2 "$tree" "-j needs a whole number of jobs of at least 1, not '0'" -- -j 0
expect 2 "$tree" "unknown argument '--fast' (usage: tools/package [-j JOBS] [-o FOLDER])" -- --fast
expect 2 "$tree" "no folder '$work/none' to put the package in" -- -o "$work/none"
expect 1 "$work/plain" "not a git work tree: a package is built from a commit" --

dirty="tools/package: the work tree has uncommitted changes; commit or stash them first, so that the package holds the commit it names"
touch "$tree/untracked.cpp"
expect 1 "$tree" "${dirty#tools/package: }" --
rm "$tree/untracked.cpp"
echo "# changed" >>"$tree/README.md"
expect 1 "$tree" "${dirty#tools/package: }" --
git -C "$tree" checkout -q README.md

[ "$failures" -eq 0 ] || exit 1
echo "all refusals as expected"
