"""Shows that the build itself enforces the layers (layers.py holds the rules): a tiny file in a
layer's folder that includes a header of a layer it may not use does not compile with that
layer's own compiler flags, taken from compile_commands.json, while the same file including a
header it may use does. The test programs of each layer are held to the same rules."""

import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402

# One light header of each layer, to include from the others.
HEADERS = {
    "engine": "engine/math/scalar.h",
    "game": "game/core/keys.h",
    "harness": "harness/scenario_motion.h",
    "frontend": "frontend/canvas_layout.h",
    "apps": "apps/touchdown/cli.h",
}

# Whose flags speak for a layer: a source of its target. The window driver is the part of apps/
# that sees the frontend; the headless runner does not.
FLAG_SOURCES = {
    ("engine", False): "engine/math/vec.cpp",
    ("game", False): "game/core/messages.cpp",
    ("harness", False): "harness/scenario_motion.cpp",
    ("frontend", False): "frontend/canvas_layout.cpp",
    ("apps", False): "apps/touchdown/window.cpp",
    ("engine", True): "tests/engine/math/vec_test.cpp",
    ("game", True): "tests/game/core/outside_pages_test.cpp",
    ("harness", True): "tests/harness/scenario_motion_test.cpp",
    ("frontend", True): "tests/frontend/canvas_layout_test.cpp",
}


def flags_of(entries, root, source):
    """The compile command of `source` without its input and output, or None when it is not built."""
    for e in entries:
        if os.path.realpath(e["file"]) == os.path.realpath(os.path.join(root, source)):
            args = shlex.split(e["command"]) if "command" in e else list(e["arguments"])
            kept, skip = [], False
            for a in args:
                if skip:
                    skip = False
                elif a in ("-o", "-c"):
                    skip = a == "-o"
                elif os.path.realpath(a) == os.path.realpath(e["file"]):
                    pass
                else:
                    kept.append(a)
            return kept, e["directory"]
    return None


def compile_probe(flags, directory, probe_dir, case, layer, header):
    # A folder per case: the tests of two layers share the layer name "tests", and two probes
    # written to one file at once were read half-written.
    folder = os.path.join(probe_dir, f"{case}-{layer}-{header.replace('/', '_')}", layer)
    os.makedirs(folder, exist_ok=True)
    probe = os.path.join(folder, "layer_probe.cpp")
    with open(probe, "w") as f:
        f.write(f'#include "{header}"\nint layer_probe() {{ return 0; }}\n')
    run = subprocess.run(flags + ["-fsyntax-only", probe], cwd=directory, capture_output=True, text=True)
    return run.returncode, run.stderr


def main():
    commands, root = sys.argv[1], sys.argv[2]
    with open(commands) as f:
        entries = json.load(f)
    with_window = flags_of(entries, root, FLAG_SOURCES[("frontend", False)]) is not None
    cases = []
    for (layer, is_test), source in FLAG_SOURCES.items():
        found = flags_of(entries, root, source)
        if found is None:
            if not with_window and (layer in ("frontend", "apps")):
                continue  # built without the window layer
            print(f"no compile command for {source} in {commands}")
            return 1
        for other, header in HEADERS.items():
            if other == "frontend" and not with_window:
                continue
            cases.append((layer, is_test, source, found, other, header, other in layers.MAY_INCLUDE[layer]))
    failures, bitten = [], 0
    with tempfile.TemporaryDirectory() as probe_dir, concurrent.futures.ThreadPoolExecutor(6) as pool:
        runs = [pool.submit(compile_probe, c[3][0], c[3][1], probe_dir, i, c[0] if not c[1] else "tests", c[5])
                for i, c in enumerate(cases)]
        for c, r in zip(cases, runs):
            layer, is_test, source, _, other, header, allowed = c
            code, err = r.result()
            who = f"{'tests of ' if is_test else ''}{layer}/ (flags of {source})"
            missing = header in err and ("No such file" in err or "file not found" in err)
            if allowed and code != 0:
                failures.append(f"{who} including {header} should compile:\n{err}")
            elif not allowed and (code == 0 or not missing):
                failures.append(f"{who} including {header} should fail for want of the header, "
                                f"but {'compiled' if code == 0 else 'failed otherwise'}:\n{err}")
            elif not allowed:
                bitten += 1
                said = err.strip().splitlines()[0].split("layer_probe.cpp:")[-1] if err else ""
                print(f"refused: {who} including {header}: {said}")
    for f in failures:
        print(f)
    if failures:
        return 1
    print(f"{bitten} wrong-direction includes refused by the compiler, {len(cases) - bitten} allowed ones compiled")
    return 0 if bitten else 1


if __name__ == "__main__":
    sys.exit(main())
