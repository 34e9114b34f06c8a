#!/usr/bin/env python3
"""Serves the web page (build/web/page) over HTTP with the standard library, for scripts/play --web.

Binds 127.0.0.1 unless told another address; prints the address to open. WebAssembly gets its own
MIME type (browsers compile it while it downloads only then), and nothing is cached, so a rebuilt
page is what the next reload gets. The page's files go gzipped to a browser that takes it (a third
of the bytes, for a phone on Wi-Fi), each compressed once per version of the file.
"""
import argparse
import functools
import gzip
import http.server
import os
import ipaddress
import socket
import sys
from pathlib import Path

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".data": "application/octet-stream",
}


COMPRESSED = {}  # (path, mtime, size) -> gzipped bytes


def gzipped(path):
    info = os.stat(path)
    key = (path, info.st_mtime_ns, info.st_size)
    if key not in COMPRESSED:
        for old in [k for k in COMPRESSED if k[0] == path]:
            del COMPRESSED[old]
        with open(path, "rb") as f:
            COMPRESSED[key] = gzip.compress(f.read(), compresslevel=6)
    return COMPRESSED[key]


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts or os.path.splitext(path)[1] not in TYPES or not os.path.isfile(path):
            return super().send_head()
        try:
            body = gzipped(path)
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return _Bytes(body)

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        # Only failures: a page load is a handful of requests the player need not see.
        if len(args) > 1 and str(args[1]).startswith(("4", "5")):
            super().log_message(format, *args)


class _Bytes:
    """A reply body already in memory, read like the file send_head otherwise returns."""

    def __init__(self, data):
        self.data = data

    def read(self, size=-1):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def make_server(root, host, port):
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    Server.address_family = family
    handler = functools.partial(PageHandler, directory=str(root))
    return Server((host, port), handler)


def url_of(server, host):
    port = server.server_address[1]
    shown = f"[{host}]" if ":" in host else host
    return f"http://{shown}:{port}/"


def warning_for(host):
    """The line to print before listening on `host`, or None for the machine's own loopback."""
    try:
        loopback = ipaddress.ip_address(host).is_loopback
    except ValueError:
        loopback = host == "localhost"
    return None if loopback else f"warning: listening on {host}: anyone on that network can open the page"


def main(argv):
    parser = argparse.ArgumentParser(prog="web_server.py", description=__doc__)
    parser.add_argument("--root", required=True, type=Path, help="the folder of the page (index.html)")
    parser.add_argument("--host", default="127.0.0.1", help="the address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", default=8000, type=int, help="the port (default 8000; 0 picks a free one)")
    args = parser.parse_args(argv)
    if not (args.root / "index.html").is_file():
        print(f"web_server.py: no page at {args.root} (build it: cmake --build --preset web)", file=sys.stderr)
        return 1
    if not 0 <= args.port <= 65535:
        parser.error(f"--port {args.port} is not a port (0 to 65535)")
    try:
        server = make_server(args.root, args.host, args.port)
    except OSError as e:
        print(f"web_server.py: cannot listen on {args.host} port {args.port}: {e.strerror or e}", file=sys.stderr)
        return 1
    warning = warning_for(args.host)
    if warning:
        print(warning, flush=True)
    print(f"the game is at {url_of(server, args.host)} (Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
