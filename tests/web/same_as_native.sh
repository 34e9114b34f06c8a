#!/usr/bin/env bash
# Runs the native runner and the WebAssembly one under node with the same arguments: standard
# output, standard error and exit code must be the same, byte for byte.
# usage: same_as_native.sh NATIVE_RUNNER NODE RUNNER_JS ARGS...
set -uo pipefail
native=$1 node=$2 program=$3
shift 3
if [ ! -x "$native" ]; then
  echo "no native runner at $native: build the release preset first (or set TOUCHDOWN_NATIVE_RUNNER)"
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native" "$@" > "$out/native.out" 2> "$out/native.err"
native_rc=$?
"$node" "$program" "$@" > "$out/node.out" 2> "$out/node.err"
node_rc=$?
status=0
if [ "$native_rc" -ne "$node_rc" ]; then
  echo "exit codes differ: native $native_rc, node $node_rc"
  status=1
fi
for stream in out err; do
  if ! cmp -s "$out/native.$stream" "$out/node.$stream"; then
    echo "std$stream differs (< native, > node):"
    diff "$out/native.$stream" "$out/node.$stream" | head -20
    status=1
  fi
done
[ $status -eq 0 ] && echo "same: $(wc -c < "$out/native.out") bytes of output, exit code $native_rc"
exit $status
