#!/usr/bin/env python3
"""The generators' --check catches drift: on a copy of the content folder, each case changes one
thing a generator owns (a hand edit, a stray file, a missing file) and the check must fail and name
that file; the untouched copy must pass, and re-running the generator on the copy mends a hand edit.

Usage: generators_check_test.py REPO_ROOT
"""

import os
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
FIELDS = os.path.join(REPO, "scripts", "make_fields.py")
AMBIENT = os.path.join(REPO, "scripts", "make_ambient.py")
ART = os.path.join(REPO, "scripts", "make_art.py")


def append(rel, text):
    def edit(content):
        with open(os.path.join(content, rel), "a") as f:
            f.write(text)
    return edit


def replace(rel, old, new):
    def edit(content):
        path = os.path.join(content, rel)
        with open(path) as f:
            text = f.read()
        assert old in text, "%s holds no %r" % (rel, old)
        with open(path, "w") as f:
            f.write(text.replace(old, new, 1))
    return edit


def repaint(rel):
    """One byte of a picture's pixel data changed, so the file is still a PNG of the same size."""
    def edit(content):
        path = os.path.join(content, rel)
        with open(path, "rb") as f:
            data = bytearray(f.read())
        data[len(data) // 2] ^= 0x01
        with open(path, "wb") as f:
            f.write(bytes(data))
    return edit


def copy(src, dst):
    def edit(content):
        shutil.copyfile(os.path.join(content, src), os.path.join(content, dst))
    return edit


def remove(rel):
    def edit(content):
        os.remove(os.path.join(content, rel))
    return edit


# (what, generator, edit, the file the report must name, whether re-running the generator mends it)
CASES = [
    ("a hand-edited mission scene", FIELDS, replace("scenes/mission05.json", '"current_Level": 6', '"current_Level": 7'),
     "scenes/mission05.json", True),
    ("a hand-added mission 22", FIELDS, copy("scenes/mission21.json", "scenes/mission22.json"),
     "scenes/mission22.json", False),
    ("a stray table", FIELDS, copy("scenes/MISSIONS.md", "scenes/OLD_MISSIONS.md"), "scenes/OLD_MISSIONS.md", False),
    ("a missing mission scene", FIELDS, remove("scenes/mission07.json"), "scenes/mission07.json", True),
    ("a hand-edited scene list", FIELDS, replace("scenes/index.json", '"mission21.json"', '"mission22.json"'),
     "scenes/index.json", True),
    ("a missing table", FIELDS, remove("scenes/MISSIONS.md"), "scenes/MISSIONS.md", True),
    ("the hand-made mission 1 missing", FIELDS, remove("scenes/mission01.json"), "scenes/mission01.json", False),
    ("an overwritten model prefab", AMBIENT, copy("prefabs/model_2.json", "prefabs/model_3.json"),
     "prefabs/model_3.json", True),
    ("a hand-edited ambient prefab", AMBIENT, append("prefabs/ambient_boat.json", " "), "prefabs/ambient_boat.json",
     True),
    ("a stray model prefab", AMBIENT, copy("prefabs/model_6.json", "prefabs/model_7.json"), "prefabs/model_7.json",
     False),
    ("a missing showcase", AMBIENT, remove("prefabs/showcase.json"), "prefabs/showcase.json", True),
    ("a hand-painted icon", ART, repaint("art/pause.png"), "art/pause.png", True),
    ("an icon drawn over another", ART, copy("art/gear_up.png", "art/gear_down.png"), "art/gear_down.png", True),
    ("a stray picture", ART, copy("art/pause.png", "art/pause_old.png"), "art/pause_old.png", False),
    ("a missing dial", ART, remove("art/speed_dial.png"), "art/speed_dial.png", True),
]


def check(generator, content):
    r = subprocess.run([sys.executable, generator, "--check", "--content", content],
                       capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="td-generators-") as tmp:
        pristine = os.path.join(tmp, "pristine")
        shutil.copytree(os.path.join(REPO, "content"), pristine)
        for generator in (FIELDS, AMBIENT, ART):
            rc, out = check(generator, pristine)
            if rc != 0:
                failures.append("%s --check fails on the untouched content:\n%s" % (generator, out))
        for n, (what, generator, edit, named, mended) in enumerate(CASES):
            content = os.path.join(tmp, "case%d" % n)
            shutil.copytree(pristine, content)
            edit(content)
            rc, out = check(generator, content)
            if rc != 1 or named not in out:
                failures.append("%s: --check exited %d and should fail naming %s:\n%s" % (what, rc, named, out))
                continue
            if mended:
                subprocess.run([sys.executable, generator, "--content", content], check=True, capture_output=True)
                rc, out = check(generator, content)
                if rc != 0:
                    failures.append("%s: re-running the generator did not mend it:\n%s" % (what, out))
    for f in failures:
        print(f)
    print("%d of %d cases failed" % (len(failures), len(CASES) + 3))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
