"""Fails naming file and line for every include that runs the wrong way between the layers
(layers.py holds the rules). It first shows on a small tree of its own that it finds such
includes, so a checker that finds nothing cannot pass."""

import os
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


# A small tree of right and wrong includes; the wrong ones are listed in self_check.
SAMPLE = {
    "engine/core/a.h": '#pragma once\n#include "engine/core/b.h"\n#include "game/core/keys.h"\n',
    "engine/core/b.h": "#pragma once\n",
    "engine/ui/c.cpp": '#include "../core/b.h"\n#include "../../frontend/gl.h"\n',
    "frontend/gl.h": "#pragma once\n",
    "frontend/r.cpp": '#include "engine/core/b.h"\n\n#include <harness/bot.h>\n',
    "game/core/keys.h": '#pragma once\n#include "apps/touchdown/cli.h"\n',
    "harness/bot.h": '#pragma once\n#include "game/core/keys.h"\n#include "frontend/gl.h"\n',
    "apps/touchdown/cli.h": '#pragma once\n#include "harness/bot.h"\n#include "frontend/gl.h"\n',
    "tests/support/temp.h": "#pragma once\n",
    "tests/game/t.cpp": '#include "tests/support/temp.h"\n#include "harness/bot.h"\n',
    "tests/harness/u.h": '#pragma once\n#include "tests/app/cli_runner.h"\n',
    "tests/app/cli_runner.h": '#pragma once\n#include "apps/touchdown/cli.h"\n',
    "game/x.cpp": '#include "tests/support/temp.h"\n',
}


def self_check():
    with tempfile.TemporaryDirectory() as root:
        for path, text in SAMPLE.items():
            write(root, path, text)
        found = [line.split(" ")[0] for line in layers.wrong_includes(root)]
        expected = [
            "engine/core/a.h:3:",
            "engine/ui/c.cpp:2:",
            "game/x.cpp:1:",
            "game/core/keys.h:2:",
            "harness/bot.h:3:",
            "frontend/r.cpp:3:",
            "tests/game/t.cpp:2:",
            "tests/harness/u.h:2:",
        ]
        if sorted(found) != sorted(expected):
            print("the include checker itself is wrong on its sample tree:")
            print("  found:    " + " ".join(sorted(found)))
            print("  expected: " + " ".join(sorted(expected)))
            return False
    return True


def main():
    root = sys.argv[1]
    if not self_check():
        return 1
    problems = layers.wrong_includes(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) run against the layers")
        return 1
    print("every include runs down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
