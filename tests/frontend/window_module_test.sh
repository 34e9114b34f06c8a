#!/usr/bin/env bash
# `touchdown` loads its window module from its own folder: with the module there, a shot is rendered
# by the module on the binary's engine; with it missing or broken, `shot` fails in one line and a
# windowed `play` says so and plays headless on a store of its own.
set -u
binary="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$binary" shot 0 --frames 3 --size 64x48 --out "$work/beside.png" >"$work/out" 2>"$work/err" ||
    fail "shot beside its module: $(cat "$work/err")"
[ -s "$work/beside.png" ] || fail "shot wrote no picture"
head -c 8 "$work/beside.png" | od -An -tx1 | grep -q '89 50 4e 47' || fail "shot did not write a PNG"

# One engine: the module takes the engine, game and runner from the binary instead of its own copies.
module="$(dirname "$binary")/libtouchdown_window.so"
if command -v nm >/dev/null; then
    # Inline code from headers may be in both; nothing defined in the engine sources may.
    own=$(nm -DC --defined-only "$module" | grep -E ' [TDB] (td::(Engine|SceneManager|SettingsStore)::|touchdown::make_engine)' || true)
    [ -z "$own" ] || fail "the module defines engine code of its own: $own"
    nm -DC --undefined-only "$module" | grep -q 'touchdown::make_engine' || fail "the module does not use the binary's engine"
fi

mkdir "$work/alone"
cp "$binary" "$work/alone/touchdown"
for case in missing broken; do
    rm -f "$work/alone/libtouchdown_window.so"
    [ "$case" = broken ] && echo "not a module" >"$work/alone/libtouchdown_window.so"
    if "$work/alone/touchdown" shot 0 --out "$work/alone/x.png" >"$work/out" 2>"$work/err"; then
        fail "$case module: shot exited 0"
    fi
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$case module: shot said: $(cat "$work/err")"
    grep -q '^shot: the window module' "$work/err" || fail "$case module: shot said: $(cat "$work/err")"
    [ ! -e "$work/alone/x.png" ] || fail "$case module: shot wrote a picture"

    HOME="$work/home" XDG_DATA_HOME="$work/home" "$work/alone/touchdown" play >"$work/out" 2>"$work/err" ||
        fail "$case module: headless play failed: $(cat "$work/err")"
    # One line about the window, then the headless road's own report.
    [ "$(grep -c 'window' "$work/err")" -eq 1 ] || fail "$case module: play said: $(cat "$work/err")"
    head -1 "$work/err" | grep -q '^play: the window module.*; playing headless on a store of its own$' ||
        fail "$case module: play said: $(head -1 "$work/err")"
    cat "$work/out" "$work/err" | grep -q '^campaign complete' || fail "$case module: the campaign did not finish"
    [ ! -e "$work/home" ] || fail "$case module: headless play touched the player's data"

    # A recording needs the window: nothing is played or written without it.
    if HOME="$work/home" XDG_DATA_HOME="$work/home" "$work/alone/touchdown" play --record "$work/alone/game.replay" \
        >"$work/out" 2>"$work/err"; then
        fail "$case module: play --record without a window exited 0"
    fi
    grep -q '^play: nothing was recorded to .*game.replay without a window$' "$work/err" ||
        fail "$case module: play --record said: $(cat "$work/err")"
    [ ! -e "$work/alone/game.replay" ] || fail "$case module: play --record wrote a file"
done
echo "ok"
