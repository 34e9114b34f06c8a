#!/usr/bin/env python3
"""scripts/play --web and its server (scripts/web_server.py), without a browser or the web build:
the server serves a page folder on loopback with WebAssembly's MIME type and prints where; any
other address gets a warning first; bad arguments get a usage line and a non-zero exit, before
anything is built.

usage: web_server_test.py SOURCE_DIR
"""
import subprocess
import sys
import tempfile
import urllib.request
from pathlib import Path

root = Path(sys.argv[1])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}")


# ---- the server on a page folder of its own ----
with tempfile.TemporaryDirectory() as tmp:
    page = Path(tmp)
    (page / "index.html").write_text("<!doctype html><title>page</title>")
    (page / "index.wasm").write_bytes(b"\0asm\1\0\0\0")
    (page / "index.js").write_text("var x = 1;")
    (page / "index.data").write_bytes(b"\1\2\3")
    server = subprocess.Popen([sys.executable, str(root / "scripts/web_server.py"), "--root", str(page), "--port", "0"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        first = server.stdout.readline().strip()
        check(first.startswith("the game is at http://127.0.0.1:"), f"the first line names the loopback address: {first!r}")
        url = first.split()[4] if len(first.split()) > 4 else ""
        types = {"index.wasm": "application/wasm", "index.js": "text/javascript", "index.data": "application/octet-stream",
                 "": "text/html"}
        for name, want in types.items():
            try:
                with urllib.request.urlopen(url + name, timeout=10) as reply:
                    body = reply.read()
                    got = reply.headers.get("Content-Type", "")
                    check(got.startswith(want), f"{name or '/'} is served as {want}, not {got}")
                    check(reply.headers.get("Cache-Control") == "no-cache", f"{name or '/'} is not cached")
                    if name:
                        check(body == (page / name).read_bytes(), f"{name} is served whole")
            except OSError as e:
                check(False, f"{url + name} could not be fetched: {e}")
        # A browser that takes gzip gets the same bytes gzipped.
        import gzip as gz
        request = urllib.request.Request(url + "index.wasm", headers={"Accept-Encoding": "gzip, deflate"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            check(reply.headers.get("Content-Encoding") == "gzip", "a browser that takes gzip gets it")
            check(reply.headers.get("Content-Type") == "application/wasm", "gzipped WebAssembly keeps its type")
            check(gz.decompress(reply.read()) == (page / "index.wasm").read_bytes(), "the gzipped file is the file")
        # A rebuilt file is served as it is now, not as first compressed.
        (page / "index.wasm").write_bytes(b"\0asm\1\0\0\0 rebuilt, and longer")
        with urllib.request.urlopen(request, timeout=10) as reply:
            check(gz.decompress(reply.read()) == (page / "index.wasm").read_bytes(), "a rebuilt file is served anew")
        try:
            urllib.request.urlopen(url + "missing.wasm", timeout=10)
            check(False, "a missing file is a 404")
        except urllib.error.HTTPError as e:
            check(e.code == 404, f"a missing file is a 404, not {e.code}")
    finally:
        server.terminate()
        server.wait(timeout=10)

    # No page in the folder: one line, exit 1.
    empty = page / "empty"
    empty.mkdir()
    r = subprocess.run([sys.executable, str(root / "scripts/web_server.py"), "--root", str(empty), "--port", "0"],
                       capture_output=True, text=True, timeout=30)
    check(r.returncode == 1 and "no page at" in r.stderr, f"a folder without the page is refused: {r.returncode} {r.stderr!r}")
    r = subprocess.run([sys.executable, str(root / "scripts/web_server.py"), "--root", str(page), "--port", "70000"],
                       capture_output=True, text=True, timeout=30)
    check(r.returncode == 2 and "not a port" in r.stderr, f"--port 70000 is refused: {r.returncode} {r.stderr!r}")

# ---- the warning for addresses beyond this machine (decided without listening on them) ----
sys.path.insert(0, str(root / "scripts"))
import web_server  # noqa: E402  (found through the path just added)
for host in ["127.0.0.1", "127.0.0.2", "::1", "localhost"]:
    check(web_server.warning_for(host) is None, f"{host} is this machine: no warning")
for host in ["0.0.0.0", "192.168.1.20", "::", "phone-lan.example"]:
    w = web_server.warning_for(host)
    check(w is not None and host in w and "anyone on that network" in w, f"{host} gets the warning: {w!r}")

# ---- scripts/play's arguments: usage and exit 2, before anything is built ----
play = str(root / "scripts/play")
for args, said in [(["--web", "--port", "abc"], "--port abc is not a port"),
                   (["--web", "--port", "70000"], "--port 70000 is not a port"),
                   (["--web", "--port"], "--port needs a number"),
                   (["--web", "--host"], "--host needs an address"),
                   (["--web", "--host", ""], "--host needs an address"),
                   (["--web", "--fast"], "unknown option --fast"),
                   (["--port", "8000"], "--port is an option of --web"),
                   (["--host", "0.0.0.0", "--web"], "--host is an option of --web")]:
    r = subprocess.run([play, *args], capture_output=True, text=True, timeout=30)
    check(r.returncode == 2, f"scripts/play {' '.join(args)} exits 2, not {r.returncode}")
    check(said in r.stderr and "usage: scripts/play" in r.stderr, f"scripts/play {' '.join(args)} says why and how: {r.stderr!r}")
r = subprocess.run([play, "--help"], capture_output=True, text=True, timeout=30)
check(r.returncode == 0 and all(w in r.stdout for w in ["--web", "--host", "--port", "127.0.0.1"]),
      f"scripts/play --help documents the web page: {r.stdout!r}")

print(f"{'FAILED' if failures else 'passed'}: {len(failures)} failure(s)")
sys.exit(1 if failures else 0)
