#!/usr/bin/env python3
"""The docs check's commands run in a folder of their own, whatever the source root holds.

  docs_check_test.py BUILD_DIR

A source root (a git checkout, then a plain folder) with a doc that plays README's showcase in
small (`rm -rf tutorial-home`, then a Player on that home), and a `tutorial-home/` left in it by a
user's run of the showcase that no Player could use (its Library is a file). The check passes, as
in a fresh clone, and leaves that folder as it was: nothing is written into the source tree. A doc
whose `rm` reaches out of the folder (through a link the source root holds) fails the check, and
removes nothing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'docs_check.py')
SHOWCASE = '''# Showcase

```sh
rm -rf tutorial-home
build/app/Player --home tutorial-home --frames 2 --screen 160x284@1
# writes: tutorial-home/Library
```
'''
ESCAPE = '''# Escape

```sh
rm -rf outside/kept.txt
build/app/Player --frames 2 --screen 160x284@1
```
'''


def tree(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(root, name), 'rb') as f:
                found[os.path.relpath(os.path.join(root, name), folder)] = f.read()
    return found


def make_source(root, doc, git):
    os.makedirs(os.path.join(root, 'docs'))
    with open(os.path.join(root, 'docs', 'doc.md'), 'w') as f:
        f.write(doc)
    if git:
        for args in (['init', '-q'], ['add', 'docs']):
            subprocess.run(['git', '-C', root] + args, check=True)
    # What the showcase left: a finished home no Player can use again.
    os.makedirs(os.path.join(root, 'tutorial-home', 'Documents'))
    open(os.path.join(root, 'tutorial-home', 'Library'), 'w').close()
    with open(os.path.join(root, 'tutorial-home', 'Documents', 'kept.txt'), 'w') as f:
        f.write('the user\'s\n')


def check(root, build):
    return subprocess.run([sys.executable, CHECK, 'commands', root, build, os.path.join(root, 'docs', 'doc.md')],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    build = os.path.abspath(argv[1])
    faults = []
    with tempfile.TemporaryDirectory(prefix='velto-docs-check-') as scratch:
        for git in (True, False) if shutil.which('git') else (False,):
            root = os.path.join(scratch, 'git-source' if git else 'plain-source')
            make_source(root, SHOWCASE, git)
            left = tree(os.path.join(root, 'tutorial-home'))
            run = check(root, build)
            kind = 'a git checkout' if git else 'a plain folder'
            if run.returncode != 0:
                faults.append('the showcase in %s failed with tutorial-home left in it:\n%s' % (kind, run.stdout))
            if tree(os.path.join(root, 'tutorial-home')) != left:
                faults.append('the check wrote into the source root\'s tutorial-home (%s)' % kind)
        # A doc's rm that reaches out of its folder, through a link the source root holds.
        root = os.path.join(scratch, 'escape', 'source')
        outside = os.path.join(scratch, 'escape', 'outside')
        os.makedirs(outside)
        open(os.path.join(outside, 'kept.txt'), 'w').close()
        make_source(root, ESCAPE, False)
        os.symlink(outside, os.path.join(root, 'outside'))
        run = check(root, build)
        if run.returncode == 0 or 'outside the folder it runs in' not in run.stdout:
            faults.append('an rm out of the folder was not refused:\n%s' % run.stdout)
        if not os.path.isfile(os.path.join(outside, 'kept.txt')):
            faults.append('an rm out of the folder removed what it named')
    if faults:
        sys.exit('\n\n'.join(faults))
    print('the docs check ran in its own folder, the source root left as it was')


if __name__ == '__main__':
    main(sys.argv)
