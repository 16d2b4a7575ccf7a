#!/usr/bin/env python3
"""Serves a folder over HTTP on a loopback port, runs the player on a game with the
server's address in SCORES_URL, and stops it with SIGTERM once its log has every expected
line (or fails after 60 seconds).

usage: run_with_server.py ORVANE GAME FOLDER PATH EXPECT... [-- ARGS...]
"""
import functools
import os
import http.server
import re
import signal
import subprocess
import sys
import threading

orvane, game, folder, path, *rest = sys.argv[1:]
args = rest[rest.index("--") + 1:] if "--" in rest else []
expects = rest[:rest.index("--")] if "--" in rest else rest

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


handler = functools.partial(QuietHandler, directory=folder)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = f"http://127.0.0.1:{server.server_address[1]}/{path}"

env = dict(os.environ, SCORES_URL=url)
player = subprocess.Popen([orvane, "--headless", *args, game], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
log = []
pending = list(expects)
timer = threading.Timer(60, player.send_signal, (signal.SIGTERM,))
timer.start()
for line in player.stdout:
    print(line, end="")
    log.append(line)
    pending = [e for e in pending if not re.search(e, line)]
    if not pending:
        player.send_signal(signal.SIGTERM)
        break
player.stdout.read()
status = player.wait()
timer.cancel()
server.shutdown()
failed = False
for e in pending:
    print(f"FAIL: log lacks /{e}/")
    failed = True
errors = [l for l in log if re.search("ERROR|Runtime error", l)]
if errors:
    print("FAIL: log has errors")
    failed = True
if status != 0:
    print(f"FAIL: exit status {status}")
    failed = True
sys.exit(1 if failed else 0)
