#!/usr/bin/env bash
# `touchdown` starts the window program from its own folder for a shot or a windowed play, with the
# same arguments. With it missing, not runnable or broken, `shot` fails in one line and a windowed
# `play` says so and plays headless on a store of its own.
set -u
binary="$1"
window="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$binary" shot 0 --frames 3 --size 64x48 --out "$work/beside.png" >"$work/out" 2>"$work/err" ||
    fail "shot beside its window program: $(cat "$work/err")"
[ -s "$work/beside.png" ] || fail "shot wrote no picture"
# The PNG signature, then the header's width and height: the arguments arrived unchanged.
head -c 24 "$work/beside.png" | od -An -tx1 | tr -d ' \n' | grep -q '^89504e470d0a1a0a0000000d494844520000004000000030$' ||
    fail "shot did not write a 64x48 PNG: $(head -c 24 "$work/beside.png" | od -An -tx1)"

# Headless commands never map the window's libraries; the window program does.
if command -v readelf >/dev/null; then
    libs=$(readelf -d "$binary" | grep NEEDED || true)
    echo "$libs" | grep -qiE 'SDL|libGL|freetype|png' && fail "touchdown needs window libraries: $libs"
    readelf -d "$window" | grep NEEDED | grep -q SDL2 || fail "the window program does not use SDL2"
fi

# A copy alone in a folder: the window program is looked for only beside it, never on PATH or in the
# working directory.
mkdir "$work/alone"
cp "$binary" "$work/alone/touchdown"
cd "$(dirname "$window")" || fail "no build folder"
for case in missing unrunnable broken; do
    rm -f "$work/alone/touchdown-window"
    case "$case" in
        unrunnable) cp "$window" "$work/alone/touchdown-window" && chmod a-x "$work/alone/touchdown-window" ;;
        broken) echo "not a program" >"$work/alone/touchdown-window" && chmod +x "$work/alone/touchdown-window" ;;
    esac
    if PATH="$(dirname "$window"):$PATH" "$work/alone/touchdown" shot 0 --out "$work/alone/x.png" \
        >"$work/out" 2>"$work/err"; then
        fail "$case window program: shot exited 0"
    fi
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$case window program: shot said: $(cat "$work/err")"
    grep -q "^shot: the window program $work/alone/touchdown-window " "$work/err" ||
        fail "$case window program: shot said: $(cat "$work/err")"
    [ ! -e "$work/alone/x.png" ] || fail "$case window program: shot wrote a picture"

    HOME="$work/home" XDG_DATA_HOME="$work/home" "$work/alone/touchdown" play >"$work/out" 2>"$work/err" ||
        fail "$case window program: headless play failed: $(cat "$work/err")"
    # One line about the window, then the headless road's own report.
    [ "$(grep -c 'window' "$work/err")" -eq 1 ] || fail "$case window program: play said: $(cat "$work/err")"
    head -1 "$work/err" | grep -q '^play: the window program.*; playing headless on a store of its own$' ||
        fail "$case window program: play said: $(head -1 "$work/err")"
    cat "$work/out" "$work/err" | grep -q '^campaign complete' || fail "$case window program: the campaign did not finish"
    [ ! -e "$work/home" ] || fail "$case window program: headless play touched the player's data"

    # A recording needs the window: nothing is played or written without it.
    if HOME="$work/home" XDG_DATA_HOME="$work/home" "$work/alone/touchdown" play --record "$work/alone/game.replay" \
        >"$work/out" 2>"$work/err"; then
        fail "$case window program: play --record without a window exited 0"
    fi
    grep -q '^play: nothing was recorded to .*game.replay without a window$' "$work/err" ||
        fail "$case window program: play --record said: $(cat "$work/err")"
    grep -q 'playing headless' "$work/err" && fail "$case window program: play --record said it plays headless"
    [ ! -e "$work/alone/game.replay" ] || fail "$case window program: play --record wrote a file"
    [ ! -e "$work/home" ] || fail "$case window program: play --record touched the player's data"
done
echo "ok"
