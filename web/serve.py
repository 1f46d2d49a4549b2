"""Serves the browser build (build/web/) as a phone wants it served, on the loopback address only.

    /usr/bin/python3 web/serve.py DIR [--port PORT] [--bind ADDRESS]

- a file's brotli or gzip form (FILE.br, FILE.gz, written beside it by web/site.py) for a browser
  that accepts it, with Content-Encoding and Vary: Accept-Encoding;
- each file's own type, the wasm as application/wasm (browsers compile it while it downloads only then);
- hashed names (NAME.0123456789.EXT) kept for a year and never revalidated, as their content never
  changes; index.html, sw.js and files.json revalidated on every visit, so a new version is seen.
Any static host can do the same: serve FILE.br / FILE.gz for FILE where Accept-Encoding allows, with these
types and cache headers. Prints "serving DIR on http://ADDRESS:PORT/" once it listens (PORT 0: any free).
"""
import argparse
import email.utils
import os
import re
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".webp": "image/webp",
    ".svg": "image/svg+xml",
    ".mp3": "audio/mpeg",
    ".vts": "text/plain; charset=utf-8",
}
HASHED = re.compile(r"\.[0-9a-f]{10}\.[A-Za-z0-9]+$")
FOREVER = "public, max-age=31536000, immutable"
ALWAYS_ASK = "no-cache"


def accepted(header):
    """The content codings a request's Accept-Encoding allows (q=0 refuses one)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        m = re.search(r"q\s*=\s*([0-9.]+)", params)
        if m:
            try:
                q = float(m.group(1))
            except ValueError:
                q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


class Handler(BaseHTTPRequestHandler):
    root = "."
    server_version = "vantaris-serve"
    protocol_version = "HTTP/1.1"  # one connection for the page's requests: a phone's round trips are long

    def log_message(self, fmt, *args):
        pass

    def do_HEAD(self):
        self.send(body=False)

    def do_GET(self):
        self.send(body=True)

    def resolve(self):
        path = unquote(urlsplit(self.path).path)
        if path.endswith("/"):
            path += "index.html"
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        return full if os.path.isfile(full) else None

    def send(self, body):
        full = self.resolve()
        if not full:
            self.send_error(404)
            return
        name = os.path.basename(full)
        ext = os.path.splitext(name)[1]
        headers = {
            "Content-Type": TYPES.get(ext, "application/octet-stream"),
            "Cache-Control": FOREVER if HASHED.search(name) else ALWAYS_ASK,
            "Vary": "Accept-Encoding",
        }
        serve = full
        codings = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if coding in codings and os.path.isfile(full + suffix):
                serve = full + suffix
                headers["Content-Encoding"] = coding
                break
        stat = os.stat(serve)
        headers["Content-Length"] = str(stat.st_size)
        headers["Last-Modified"] = email.utils.formatdate(os.stat(full).st_mtime, usegmt=True)
        headers["ETag"] = '"%x-%x-%s"' % (
            int(os.stat(full).st_mtime),
            stat.st_size,
            headers.get("Content-Encoding", "id"),
        )
        if self.headers.get("If-None-Match") == headers["ETag"]:
            self.send_response(304)
            for k in ("Cache-Control", "ETag", "Vary"):
                self.send_header(k, headers[k])
            self.end_headers()
            return
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.end_headers()
        if not body:
            return
        with open(serve, "rb") as f:
            while True:
                chunk = f.read(1 << 16)
                if not chunk:
                    break
                try:
                    self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    return


def main():
    parser = argparse.ArgumentParser(description="Serves the browser build on the loopback address.")
    parser.add_argument("dir")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    Handler.root = os.path.realpath(args.dir)
    server = ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    print("serving %s on http://%s:%d/" % (args.dir, args.bind, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
