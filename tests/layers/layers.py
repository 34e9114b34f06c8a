"""The layer rules, written down once for both layer tests.

A layer may include itself and the layers listed for it; tests under tests/<folder> mirror the
layer they test and may include what it may, plus tests/support.
"""

import os
import re

LAYERS = ("engine", "game", "harness", "frontend", "apps")

# What each layer may include besides itself: engine <- game <- harness <- apps, frontend on engine.
MAY_INCLUDE = {
    "engine": {"engine"},
    "game": {"engine", "game"},
    "harness": {"engine", "game", "harness"},
    "frontend": {"engine", "frontend"},
    "apps": {"engine", "game", "harness", "frontend", "apps"},
}

# The layer each test folder tests; tests/support serves them all and includes no layer.
TEST_FOLDERS = {
    "engine": "engine",
    "game": "game",
    "content": "game",
    "harness": "harness",
    "frontend": "frontend",
    "app": "apps",
    "e2e": "apps",
    "support": None,
}

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of(path):
    """The layer a repository-relative path belongs to, or None: ('engine', False) for engine/...,
    ('engine', True) for tests/engine/..., (None, True) for tests/support/..."""
    parts = path.split("/")
    if parts[0] in LAYERS:
        return parts[0], False
    if parts[0] == "tests" and len(parts) > 1 and parts[1] in TEST_FOLDERS:
        return TEST_FOLDERS[parts[1]], True
    return None


def included_path(root, source, spelled):
    """The repository-relative path an include names: a path from the repository's top, or one
    relative to the including file's folder when that file exists."""
    first = spelled.split("/")[0]
    if first in LAYERS or first == "tests":
        return os.path.normpath(spelled)
    beside = os.path.normpath(os.path.join(os.path.dirname(source), spelled))
    if not beside.startswith("..") and os.path.exists(os.path.join(root, beside)):
        return beside
    return None


def wrong_includes(root):
    """Every include that runs against the rules, as 'file:line: why' lines."""
    problems = []
    folders = list(LAYERS) + ["tests/" + t for t in TEST_FOLDERS]
    for folder in folders:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                source = os.path.relpath(os.path.join(dirpath, name), root)
                from_layer, from_test = layer_of(source)
                allowed = MAY_INCLUDE.get(from_layer, set())
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = included_path(root, source, m.group(1))
                        if target is None:
                            continue
                        where = layer_of(target)
                        if where is None:
                            continue
                        to_layer, to_test = where
                        if to_test and not from_test:
                            problems.append(f"{source}:{number}: {from_layer}/ includes the test file {target}")
                        elif to_layer is not None and to_layer not in allowed:
                            who = f"tests of {from_layer}/" if from_test else f"{from_layer}/"
                            if from_layer is None:
                                who = "tests/support"
                            may = ", ".join(sorted(allowed)) or "no layer"
                            problems.append(f"{source}:{number}: {who} includes {target} "
                                            f"({to_layer}/); it may include {may}")
    return problems
