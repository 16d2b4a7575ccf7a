#!/usr/bin/env python3
"""Fails when a name a game can reach is missing from the Lua reference in docs/lua/.

The names come from the player itself: the api_names game lists each library's functions
and values, widget methods, and (with ORVANE_LIST_PROPERTY_NAMES set) every key of each
object kind's property table. Event names come from the sources' event classes and the
plug-ins' events.

usage: check_reference.py ORVANE GAME DOCS SOURCE_ROOT
"""
import os
import re
import subprocess
import sys

orvane, game, docs, root = sys.argv[1:5]


def page(name):
    path = os.path.join(docs, name + ".md")
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8") as f:
        return f.read()


def mentions(text, token, after="`( "):
    return re.search(r"[`.:]" + re.escape(token) + "[" + after + "]", text) is not None


env = dict(os.environ, ORVANE_LIST_PROPERTY_NAMES="1")
run = subprocess.run([orvane, "--headless", "--frames", "2", game], env=env, capture_output=True, text=True)
log = run.stdout + run.stderr
if "api names listed" not in log:
    print(log)
    sys.exit("check_reference: the api_names game did not finish")

missing = []
current = None
objects = page("display-objects")
for line in log.splitlines():
    line = line.removeprefix("orvane: ")
    if line.startswith("page "):
        current = line.split()[1]
    elif line.startswith("name "):
        _, where, name = line.split()
        # "button:setLabel" is a method of an object, "plugin.gamecenter|achievements" a
        # name within a plug-in, whose tables are named by their functions too.
        token = re.split("[:|]", name)[-1]
        if not mentions(page(where), token, "`( ." if "|" in name else "`( "):
            missing.append(f"docs/lua/{where}.md: `{name}`")
    elif line.startswith("property name: ") and current != "none":
        key = line.split()[2]
        if key.startswith("_"):
            continue
        if not mentions(page(current), key) and not mentions(objects, key):
            missing.append(f"docs/lua/{current}.md: property or method `{key}`")

# Events: the names the engine's event classes and the plug-ins give their events.
event_patterns = [re.compile(r'Name\(\) const(?: override)? \{ return "([A-Za-z]+)"; \}'),
                  re.compile(r'NewEvent\(\w+, "([A-Za-z]+)"')]
events = set()
for folder in ("libvyr", "platform", "plugins", "App"):
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for file in files:
            if file.endswith((".cpp", ".h")):
                with open(os.path.join(dirpath, file), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for pattern in event_patterns:
                    events.update(pattern.findall(text))
event_page = page("events")
for event in sorted(events):
    if not re.search(r'["`]' + re.escape(event) + r'["`]', event_page):
        missing.append(f"docs/lua/events.md: event \"{event}\"")

for entry in sorted(set(missing)):
    print("missing from the reference:", entry)
names = len([l for l in log.splitlines() if " name " in l or "property name" in l])
print(f"check_reference: {names} listed names and {len(events)} events checked, {len(set(missing))} missing")
sys.exit(1 if missing else 0)
