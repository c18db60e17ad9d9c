#!/usr/bin/env python3
"""Every behaviour class of the shipped game assembly is held by a shipped scene or added by the
shipped code, except the few kept below with their reasons.

usage: behaviour_coverage.py MONO LISTER GAME_DLL SERIALIZEDFILE DATA_DIR SCRIPTS_DIR"""
import os
import re
import subprocess
import sys

# Classes no scene holds, and why.
KEPT_OUT = {
    'EasingCurves': 'static easing and helper functions only; its class is never placed for its own sake',
    'MirrorCamera': 'a stand-alone camera mirror no screen uses; the developer menu mirrors the main camera '
                    'itself (ToggleMirror)',
    'ScreenFollower': 'no screen puts an interface object on it: popups and distance markers follow their '
                      'world objects themselves',
}

# Classes the game's scenes do not hold yet: each is to be placed where it belongs, then removed here.
NOT_YET_PLACED = set()


def behaviours(mono, lister, dll):
    """Each behaviour class's name with its base classes' names."""
    env = dict(os.environ, MONO_PATH=os.path.dirname(dll))
    out = subprocess.run([mono, lister, dll], env=env, check=True, capture_output=True, text=True).stdout
    classes = {}
    for line in out.splitlines():
        words = line.split()
        if words:
            classes[words[0].rsplit('.', 1)[-1]] = words[1:]
    return classes


def held_by_scenes(serializedfile, data):
    """The classes of the behaviours in each shipped file, through its own script records."""
    held = set()
    for name in sorted(os.listdir(data)):
        path = os.path.join(data, name)
        if not os.path.isfile(path) or name.endswith('.resS'):
            continue
        run = subprocess.run([serializedfile, 'records', path, '--data', data], capture_output=True, text=True)
        if run.returncode != 0:
            continue
        scripts, used, current, block = {}, [], None, None
        for line in run.stdout.splitlines():
            head = re.match(r'^(\w+) (-?\d+) \{', line)
            if head:
                block, current = head.group(1), head.group(2)
                continue
            if block == 'MonoScript':
                m = re.match(r'\s+m_ClassName = "(.*)"', line)
                if m:
                    scripts[current] = m.group(1)
            elif block == 'MonoBehaviour':
                m = re.match(r'\s+m_Script = @(-?\d+)$', line)
                if m:
                    used.append(m.group(1))
        held.update(scripts[s] for s in used if s in scripts)
    return held


def added_by_code(scripts, classes):
    """Classes the code adds by name, and the self-made singletons whose instance it reads."""
    added = set()
    pattern = re.compile(r'AddComponent\w*\s*(?:<\s*(\w+)\s*>|\(\s*typeof\s*\(\s*(\w+)\s*\)|\(\s*"(\w+)")')
    text = ''
    for root, _, files in os.walk(scripts):
        for name in files:
            if name.endswith('.cs'):
                with open(os.path.join(root, name), encoding='utf-8') as f:
                    text += f.read() + '\n'
    for m in pattern.finditer(text):
        added.add(next(g for g in m.groups() if g))
    for name, bases in classes.items():
        if 'PersistentSingleton`1' in bases and re.search(r'\b%s\.Instance\b' % name, text):
            added.add(name)
    return added


def main(argv):
    if len(argv) != 7:
        print(__doc__)
        return 2
    mono, lister, dll, serializedfile, data, scripts = argv[1:]
    classes = behaviours(mono, lister, dll)
    if not classes:
        print('no behaviour classes listed in ' + dll)
        return 1
    placed = held_by_scenes(serializedfile, data) | added_by_code(scripts, classes)
    # A base class is placed with the placed classes made from it.
    placed |= {base for name in placed for base in classes.get(name, [])}
    classes = set(classes)
    faults = []
    for name in sorted(classes - placed):
        if name not in KEPT_OUT and name not in NOT_YET_PLACED:
            faults.append('%s: no shipped scene holds it and no shipped code adds it' % name)
    for name in sorted((set(KEPT_OUT) | set(NOT_YET_PLACED)) & placed):
        faults.append('%s is placed now: take it off the lists' % name)
    for name in sorted((set(KEPT_OUT) | set(NOT_YET_PLACED)) - classes):
        faults.append('%s is not a behaviour of the assembly: take it off the lists' % name)
    print('%d behaviour classes, %d placed, %d kept out, %d not yet placed' %
          (len(classes), len(classes & placed), len(KEPT_OUT), len(NOT_YET_PLACED)))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
