"""Writing and checking the files a content generator owns (scripts/make_fields.py, make_ambient.py,
make_art.py).

A generator hands over every file it writes, as text (or bytes, for pictures) by path under the
content folder, and the
folders and name patterns it owns there. Without --check the files are written. With --check
nothing is written and the run fails, naming each file, when a file differs from what the
generator writes, when one is missing, or when a file in an owned folder matches an owned pattern
but is not the generator's (a stray: a hand-added scene, an old name left behind), unless it is one
of the generator's hand-made exceptions, which must then exist.
"""

import argparse
import fnmatch
import os
import sys

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def problems(content, outputs, owned, hand_made):
    """Each difference between the content folder and what the generator writes, one line each."""
    found = []
    for rel in sorted(outputs):
        path = os.path.join(content, rel)
        try:
            if isinstance(outputs[rel], bytes):
                with open(path, "rb") as f:
                    held = f.read()
            else:
                with open(path, encoding="utf-8", newline="") as f:
                    held = f.read()
            if held != outputs[rel]:
                found.append("%s: differs from what the generator writes" % rel)
        except FileNotFoundError:
            found.append("%s: missing" % rel)
        except (OSError, UnicodeDecodeError) as e:
            found.append("%s: cannot be read (%s)" % (rel, e))
    for rel in sorted(hand_made):
        if not os.path.isfile(os.path.join(content, rel)):
            found.append("%s: missing (made by hand, but the generator lists it)" % rel)
    for folder, patterns in owned:
        try:
            names = sorted(os.listdir(os.path.join(content, folder)))
        except OSError as e:
            found.append("%s: cannot be listed (%s)" % (folder, e))
            continue
        for name in names:
            rel = os.path.join(folder, name)
            if rel in outputs or rel in hand_made:
                continue
            if any(fnmatch.fnmatchcase(name, p) for p in patterns):
                found.append("%s: stray, the generator does not write it" % rel)
    return found


def run(script, outputs, owned, hand_made=(), argv=None):
    """The command line of a generator: `script [--check] [--content DIR]`. Returns the exit code."""
    parser = argparse.ArgumentParser(prog=script)
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when a file differs, is missing or is a stray")
    parser.add_argument("--content", default=os.path.join(REPO, "content"),
                        help="the content folder (default: the repository's)")
    args = parser.parse_args(argv)
    content = args.content
    if args.check:
        found = problems(content, outputs, owned, set(hand_made))
        for line in found:
            print(line)
        if found:
            print("not what %s writes into %s (edit the generator and re-run it): %d file(s)"
                  % (script, content, len(found)))
            return 1
        return 0
    for rel, text in sorted(outputs.items()):
        path = os.path.join(content, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(text, bytes):
            with open(path, "wb") as f:
                f.write(text)
            continue
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
    # What writing cannot mend (strays, a hand-made file gone) is left for the author to settle.
    for line in problems(content, outputs, owned, set(hand_made)):
        print("%s: warning: %s" % (script, line), file=sys.stderr)
    return 0
