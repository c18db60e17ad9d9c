#!/usr/bin/env python3
"""Checks the documentation against the built tree.

  docs_check.py options PLAYER OPTIONS_MD
      The options table of OPTIONS_MD and the Player's --help name the same options; the failure
      names every option one of them lacks.
  docs_check.py commands SOURCE_DIR BUILD_DIR DOC...
      Runs every command of the docs' ```sh blocks that finishes on its own: a built program
      (`build/...`), `make run ARGS="... --frames N ..."` (as the built Player with those
      arguments), `mkdir` and `rm` (inside the folder only). Each doc's commands run in order in a
      fresh folder that looks like a fresh clone of the source root: a copy of the files git tracks
      there (every file but the build folders, without git), `build` linked to BUILD_DIR; so what
      they write lands there, never in the source tree, and what a user's run of them left in the
      source root (README's tutorial-home) is not there. Players get a sandbox --home there unless
      the command names one. Other commands (make, ctest, cmake, scripts that rewrite sources) are
      not run.
      After a `cmake --build build --target T...` line, each program a later command runs must be
      one those targets build, so that the doc's build step alone, in a clean build folder, makes
      all that the doc runs (read from BUILD_DIR's ninja graph). The Player of an example bundle
      (`build/examples/NAME/Player`) runs without --home, as a user runs it, in a user home of
      its own beside the game's sandbox held as a running game holds it: it must run, and leave
      every file of the game's sandbox as it was. A screenshot a command writes must not be one
      colour.

  docs_check.py seams SOURCE_DIR ARCHITECTURE_MD
      The table under ARCHITECTURE_MD's "Seams the Player fills" heading against the source: each
      interface it names has a row for every hook its header declares, in the header's order (or
      one row saying what fills them all alike, "all N hooks" counting them). A row that leaves a
      hook to the base ("the base", "empty") names a hook no filler of the interface overrides;
      any other row names a filler (a class of the source derived from the interface) that
      overrides it, in the file the row names. Every interface a class of Classes/ fills is in
      the table.

  docs_check.py classids CONTENTBUILDER README
      The table under README's "Component class ids" heading lists, row for row, the class ids
      that `CONTENTBUILDER --class-ids` prints.

  docs_check.py tools SOURCE_DIR BUILD_DIR
      Every tool of SOURCE_DIR/Tools answers `--help` with its usage on standard output and status
      0, and a command line with an unknown option with status 2. A table of bad inputs follows:
      a value that is no number or out of its range, an empty path or an option where a path goes
      is a wrong command line (status 2), whose first line names what is wrong (the option, the
      value, the allowed range); input a tool cannot use is refused (status 1); either is said on
      standard error only, and nothing is written.

      A command is followed by what its text claims, as comment lines of the same block:
      `# prints: TEXT` (a line of its output is TEXT) and `# writes: PATH ...` (each PATH, relative
      to the folder it ran in, is a file that is not empty, or a folder that is not empty). A claim
      that does not hold fails the check as a failed status does.
"""
import fcntl
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

OPTION = re.compile(r'(?<![\w-])--[a-z][a-z0-9-]*')
TIMEOUT = 900


def help_options(player):
    run = subprocess.run([player, '--help'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         universal_newlines=True, timeout=120)
    if run.returncode != 0:
        sys.exit('%s --help ended with status %d:\n%s' % (player, run.returncode, run.stdout))
    return set(OPTION.findall(run.stdout))


def table_options(path):
    options = set()
    with open(path, encoding='utf-8') as doc:
        for line in doc:
            cells = line.split('|')
            if line.startswith('|') and len(cells) > 2:
                options.update(OPTION.findall(cells[1]))
    return options


def check_options(player, doc):
    shown, listed = help_options(player), table_options(doc)
    if not listed:
        sys.exit('%s has no options table' % doc)
    faults = ['--help prints %s, which %s lacks' % (name, doc) for name in sorted(shown - listed)]
    faults += ['%s lists %s, which --help does not print' % (doc, name) for name in sorted(listed - shown)]
    if faults:
        sys.exit('\n'.join(faults))
    print('%d options, the same in --help and %s' % (len(shown), doc))


CLAIM = re.compile(r'^#\s*(prints|writes):\s*(.+)$')


def shell_lines(path):
    """(line number, text, claims) of each command in the doc's sh blocks; claims are the
    (kind, value) pairs of the claim comments after it in its block."""
    lines, inside, current = [], False, None
    with open(path, encoding='utf-8') as doc:
        for number, line in enumerate(doc, 1):
            stripped = line.strip()
            if stripped.startswith('```'):
                inside = not inside and stripped[3:].strip() in ('sh', 'bash', 'shell')
                current = None
                continue
            if not inside or not stripped:
                continue
            claim = CLAIM.match(stripped)
            if claim and current is not None:
                current[2].append((claim.group(1), claim.group(2).strip()))
            elif not stripped.startswith('#'):
                current = (number, stripped, [])
                lines.append(current)
    return lines


def unmet_claims(claims, output, folder):
    """The claims that do not hold for a run's output and the files in its folder."""
    printed = set(output.splitlines())
    unmet = []
    for kind, value in claims:
        if kind == 'prints' and value not in printed:
            unmet.append('no line "%s" printed' % value)
        elif kind == 'writes':
            for name in shlex.split(value):
                path = os.path.join(folder, name)
                written = (os.path.isfile(path) and os.path.getsize(path) > 0) or \
                    (os.path.isdir(path) and len(os.listdir(path)) > 0)
                if not written:
                    unmet.append('%s not written' % name)
    return unmet


def runnable(words):
    """The argument list to run for a doc's command, or None when it is not run."""
    if len(words) >= 3 and words[:2] == ['make', 'run'] and words[2].startswith('ARGS='):
        args = shlex.split(' '.join(words[2:])[len('ARGS='):])
        if '--frames' not in args and not any(a.startswith('--frames=') for a in args):
            return None
        return ['build/app/Player'] + args
    if words and (words[0].startswith('build/') or words[0] == 'mkdir'):
        return words
    return None


def screenshot_written(command, folder):
    """False when the command names a --screenshot file that is missing or empty after its run."""
    if '--screenshot' not in command[:-1]:
        return True
    path = os.path.join(folder, command[command.index('--screenshot') + 1])
    return os.path.isfile(path) and os.path.getsize(path) > 0


def png_is_one_colour(path):
    """True when every pixel of an 8-bit, non-interlaced PNG is the same; None for another kind."""
    with open(path, 'rb') as picture:
        data = picture.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return None
    position, header, packed = 8, None, []
    while position + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            packed.append(body)
        elif kind == b'IEND':
            break
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(header[3]) if header else None
    if channels is None or header[2] != 8 or header[6] != 0:
        return None
    width, height = header[0], header[1]
    rows = zlib.decompress(b''.join(packed))
    stride = width * channels
    previous, first = bytearray(stride), None
    for y in range(height):
        start = y * (stride + 1)
        kind, row = rows[start], bytearray(rows[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                row[i] = (row[i] + near[2]) & 0xFF
        if first is None:
            first = bytes(row[:channels]) * width
        if bytes(row) != first:
            return False
        previous = row
    return True


def built_outputs(build, targets):
    """What building the targets makes, relative to BUILD_DIR: every file the ninja graph needs for
    them; None when BUILD_DIR has no ninja graph."""
    if not os.path.isfile(os.path.join(build, 'build.ninja')):
        return None
    run = subprocess.run(['ninja', '-C', build, '-t', 'graph'] + targets, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, universal_newlines=True, timeout=120)
    if run.returncode != 0:
        sys.exit('ninja -t graph %s failed:\n%s' % (' '.join(targets), run.stdout))
    return set(re.findall(r'label="([^"]*)"', run.stdout)) | set(targets)


def build_step_targets(words):
    """The targets of a `cmake --build build ... --target T...` command, else None."""
    words = words[:words.index('&&')] if '&&' in words else words
    if words[:3] != ['cmake', '--build', 'build'] or '--target' not in words:
        return None
    targets = []
    for word in words[words.index('--target') + 1:]:
        if word.startswith('-'):
            break
        targets.append(word)
    return targets


def sandbox_files(folder):
    """Every file below the folder with its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as kept:
                files[os.path.relpath(path, folder)] = kept.read()
    return files


GAME_IDENTIFIER = 'com.velto.player'


class GameSandbox:
    """The game's default sandbox in a user home of its own, with saved settings, held locked as a
    running game holds it while a command runs beside it."""

    def __init__(self, folder):
        self.user = os.path.join(folder, 'user-home')
        self.home = os.path.join(self.user, '.local', 'share', 'velto', 'Player')
        preferences = os.path.join(self.home, 'Library', 'Preferences')
        os.makedirs(preferences)
        with open(os.path.join(preferences, GAME_IDENTIFIER + '.plist'), 'w') as settings:
            settings.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n'
                           '\t<key>Stat44</key>\n\t<integer>1</integer>\n</dict>\n</plist>\n')
        # The Player locks the Library folder itself and writes its process id beside it.
        with open(os.path.join(self.home, 'Library', 'Player.lock'), 'w') as holder:
            holder.write('%d\n' % os.getpid())
        self.lock = os.open(os.path.join(self.home, 'Library'), os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        self.files = sandbox_files(self.home)

    def environment(self):
        env = dict(os.environ, HOME=self.user)
        env.pop('XDG_DATA_HOME', None)
        return env

    def changes(self):
        now = sandbox_files(self.home)
        changed = sorted(name for name in set(now) | set(self.files) if now.get(name) != self.files.get(name))
        return ['the game\'s sandbox file %s changed' % name for name in changed]


def source_files(source):
    """The source root's files, relative to it: those git tracks, or without git every file but the
    build folders'."""
    try:
        listed = subprocess.run(['git', '-C', source, 'ls-files', '-z'], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, timeout=120)
        if listed.returncode == 0:
            return [name for name in listed.stdout.decode('utf-8', 'surrogateescape').split('\0') if name]
    except OSError:
        pass
    files = []
    for root, folders, names in os.walk(source):
        if root == source:
            folders[:] = [f for f in folders if f != 'build' and not f.startswith('build-') and f != '.git']
        # A link to a folder is an entry of its own, as git keeps it.
        names += [f for f in folders if os.path.islink(os.path.join(root, f))]
        files += [os.path.relpath(os.path.join(root, name), source) for name in names]
    return files


def copy_source(source, folder):
    """The source root's files copied into the folder (a link stays a link, as git keeps it)."""
    for name in source_files(source):
        path, copy = os.path.join(source, name), os.path.join(folder, name)
        if not os.path.lexists(path) or name.split('/')[0] == 'build':
            continue
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        if os.path.islink(path):
            os.symlink(os.readlink(path), copy)
        elif os.path.isfile(path):
            shutil.copy2(path, copy)


def remove_inside(words, folder):
    """Carries out `rm [-rf] PATH...` inside the folder; the paths that would reach out of it (or
    through a link) are refused and left, and returned."""
    refused = []
    inside = os.path.realpath(folder) + os.sep
    for name in words[1:]:
        if name.startswith('-'):
            continue
        path = os.path.join(folder, name)
        parent = os.path.realpath(os.path.dirname(os.path.normpath(path)))
        if os.path.isabs(name) or not (parent + os.sep).startswith(inside):
            refused.append(name)
        elif os.path.islink(path) or os.path.isfile(path):
            os.remove(path)
        elif os.path.isdir(path):
            shutil.rmtree(path)
    return refused


def check_commands(source, build, docs):
    faults, ran = [], 0
    for doc in docs:
        with tempfile.TemporaryDirectory(prefix='velto-docs-') as folder:
            copy_source(source, folder)
            os.symlink(build, os.path.join(folder, 'build'))
            targets, outputs, game = [], None, None
            for number, text, claims in shell_lines(doc):
                words = shlex.split(text, comments=True)
                if words and words[0] == 'rm' and '&&' not in words and ';' not in text:
                    refused = remove_inside(words, folder)
                    if refused:
                        faults.append('%s line %d: "%s" would remove %s outside the folder it runs in' %
                                      (doc, number, text, ' '.join(refused)))
                    continue
                step = build_step_targets(words)
                if step:
                    targets += step
                    outputs = built_outputs(build, targets)
                command = runnable(words)
                if command is None:
                    if claims:
                        faults.append('%s line %d: "%s" claims what it does but is not run' % (doc, number, text))
                    continue
                program = os.path.normpath(command[0])
                if outputs is not None and program.startswith('build/') and program[len('build/'):] not in outputs:
                    faults.append('%s line %d: %s is not made by the build step before it (cmake --build build '
                                  '--target %s)' % (doc, number, command[0], ' '.join(targets)))
                    continue
                env = None
                # A bundle of its own runs beside the game without touching the game's sandbox.
                beside_game = os.path.basename(program) == 'Player' and \
                    (program.startswith('build/examples/') or program == 'build/engine-demo/Player')
                if beside_game:
                    game = game or GameSandbox(folder)
                    env = game.environment()
                elif os.path.basename(command[0]) == 'Player' and '--home' not in command and \
                        not any(a.startswith('--home=') for a in command):
                    command += ['--home', os.path.join(folder, 'home-%d' % number)]
                ran += 1
                try:
                    run = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                         universal_newlines=True, errors='replace', timeout=TIMEOUT, env=env)
                    status, output = run.returncode, run.stdout
                except subprocess.TimeoutExpired:
                    status, output = 'a timeout after %d s' % TIMEOUT, ''
                if status == 0 and not screenshot_written(command, folder):
                    status = 'no screenshot written'
                if status == 0 and '--screenshot' in command[:-1] and \
                        png_is_one_colour(os.path.join(folder, command[command.index('--screenshot') + 1])):
                    status = 'a screenshot of one colour'
                if status == 0 and beside_game and game.changes():
                    status = ', '.join(game.changes())
                unmet = unmet_claims(claims, output, folder) if status == 0 else []
                if unmet:
                    status = ', '.join(unmet)
                print('%s:%d: %s -> %s' % (os.path.basename(doc), number, text, status))
                if status != 0:
                    faults.append('%s line %d: "%s" ended with %s:\n%s' %
                                  (doc, number, text, status, '\n'.join(output.splitlines()[-40:])))
    if faults:
        sys.exit('\n\n'.join(faults))
    if ran == 0:
        sys.exit('no command of %s was run' % ', '.join(docs))


def check_tools(source, build):
    faults, tools = [], sorted(entry for entry in os.listdir(os.path.join(source, 'Tools'))
                               if os.path.isfile(os.path.join(source, 'Tools', entry, 'CMakeLists.txt')))
    for tool in tools:
        program = os.path.join(build, 'Tools', tool, tool)
        if not os.access(program, os.X_OK):
            continue
        shown = subprocess.run([program, '--help'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               universal_newlines=True, errors='replace', timeout=60)
        if shown.returncode != 0 or not shown.stdout.startswith('usage: ' + tool):
            faults.append('%s --help ended with %d and printed "%s"' % (tool, shown.returncode, shown.stdout[:80]))
        wrong = subprocess.run([program, '--no-such-option'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               universal_newlines=True, errors='replace', timeout=60)
        if wrong.returncode != 2 or 'usage: ' + tool not in wrong.stderr:
            faults.append('%s --no-such-option ended with %d' % (tool, wrong.returncode))
    faults += check_bad_inputs(source, build)
    faults += check_mistyped_script(source, build)
    faults += check_input_slots(source, build)
    faults += check_data_output(source, build)
    faults += check_scripts(source)
    if faults:
        sys.exit('\n'.join(faults))
    print('%d tools answer --help, %d bad inputs, %d input slots refuse a fifo and a folder' % (
        len(tools), len(BAD_INPUTS), len(INPUT_SLOTS)))


# (tool, arguments, expected status, output that must not be written, what a wrong command line's
# first line names). In arguments, EMPTY is an empty file, NOISE a file of random bytes, NOTHING an
# empty folder, OUT a path in the scratch folder, MAINDATA the built game's mainData (a file with
# scripts) and CONTROLLER the game's Locomotion controller as animtool compiles it; another unwritten
# output is a name in the scratch folder. A wrong command line (status 2), or a refusal with words in
# the last column, says on its first line of standard error, "TOOL: ...", the words of the last
# column: the option and its value, or the argument that is wrong, and the range where there is one.
BAD_INPUTS = [
    ('physicsprobe', ['--steps', 'abc'], 2, None, ['--steps', "'abc'", '1 to 1000000']),
    ('physicsprobe', ['--steps', '-1'], 2, None, ['--steps', "'-1'", '1 to 1000000']),
    ('physicsprobe', ['--steps', '0'], 2, None, ['--steps', "'0'"]),
    ('physicsprobe', ['--steps', '5x'], 2, None, ['--steps', "'5x'"]),
    ('physicsprobe', ['--steps', ' 5'], 2, None, ['--steps', "' 5'"]),
    ('physicsprobe', ['--steps', '1000001'], 2, None, ['--steps', "'1000001'", '1 to 1000000']),
    ('physicsprobe', ['--steps'], 2, None, ['missing', '--steps']),
    ('physicsprobe', ['stray'], 2, None, ["'stray'"]),
    ('occlusionwriter', ['--print', 'EMPTY'], 1, None, None),
    ('occlusionwriter', ['--print', 'NOISE'], 1, None, None),
    ('occlusionwriter', ['--objects', 'x', '--gates', '2', '-o', 'OUT'], 2, 'OUT', ["'x'"]),
    ('occlusionwriter', ['--objects', '0:0', '--gates', 'y', '--record'], 2, None, ["'y'"]),
    ('contentbuilder', ['NOTHING', 'OUT'], 1, 'OUT', None),
    ('navmesh', ['build', 'EMPTY', 'OUT'], 1, 'OUT', None),
    ('navmesh', ['crowd', 'EMPTY', '--agents', '-1'], 2, None, ['--agents', "'-1'", '0 to 65535']),
    ('navmesh', ['crowd', 'EMPTY', '--steps'], 2, None, ['missing', '--steps']),
    ('navmesh', ['query', 'EMPTY', 'walk', '1', '2'], 2, None, ["'walk'"]),
    ('navmesh', ['dump', 'EMPTY', '--link', '1', '2'], 2, None, ['missing', '--link']),
    ('navmesh', ['wander'], 2, None, ["'wander'"]),
    ('spriteprobe', ['NOISE', '--tolerance', 'abc'], 2, None, ['--tolerance', "'abc'", '0 to 255']),
    ('spriteprobe', ['NOISE', '--tolerance', '256'], 2, None, ['--tolerance', "'256'", '0 to 255']),
    ('spriteprobe', ['NOISE', '--detail', 'nan'], 2, None, ['--detail', "'nan'"]),
    ('spriteprobe', ['NOISE', '--extrude', '-3'], 2, None, ['--extrude', "'-3'", '0 to 128']),
    ('spriteprobe', ['NOISE', '--rect', '1,2,3'], 2, None, ['--rect', "'1,2,3'", 'X,Y,W,H']),
    ('spriteprobe', ['NOISE', '--flip'], 2, None, ["'--flip'"]),
    ('procdemo', ['--gles', '2x', '--package', 'EMPTY'], 2, None, ['--gles', "'2x'", '2 to 3']),
    ('procdemo', ['--gles', '3'], 2, None, ['missing', '--package']),
    ('drawdemo', ['--gles', '4', '--out', 'OUT'], 2, 'OUT', ['--gles', "'4'", '2 or 3']),
    ('drawdemo', ['--gles', '3'], 2, None, ['missing', '--out']),
    ('animtool', ['step', 'EMPTY', '--dt', '-1'], 2, None, ['--dt', "'-1'"]),
    ('animtool', ['step', 'EMPTY', '--set', 'Speed'], 2, None, ['--set', "'Speed'", 'NAME=VALUE']),
    ('animtool', ['step', 'EMPTY', '--frames', '1000001'], 2, None, ['--frames', "'1000001'", '0 to 1000000']),
    ('animtool', ['pack', 'EMPTY', 'EMPTY', 'OUT', '--first-id', '0'], 2, 'OUT', ['--first-id', "'0'"]),
    ('animtool', ['ik', 'EMPTY', '--goal', 'Nose=1,2,3'], 2, None, ['--goal', "'Nose=1,2,3'"]),
    ('animtool', ['play', 'EMPTY', 'EMPTY', '--frames', 'x'], 2, None, ['--frames', "'x'"]),
    ('animtool', ['override', 'EMPTY', 'EMPTY', '--set', 'Run'], 2, None, ['--set', "'Run'"]),
    ('animtool', ['compile', 'EMPTY'], 2, None, ['missing', 'compile']),
    ('animtool', ['fly'], 2, None, ["'fly'"]),
    ('serializedfile', ['write', 'OUT', '--gameobjects', 'x'], 2, 'OUT', ['--gameobjects', "'x'", '0 to 1000000']),
    ('serializedfile', ['dump', 'EMPTY', 'extra'], 2, None, ["'extra'"]),
    ('serializedfile', ['print', 'EMPTY'], 2, None, ["'print'"]),
    ('webstream', ['pack', 'OUT'], 2, 'OUT', ['missing']),
    ('webstream', ['unpack', 'EMPTY'], 2, None, ["'unpack'"]),
    ('shaderdump', ['--renderer', 'x', 'EMPTY'], 2, None, ['--renderer', "'x'"]),
    ('primitivemeshes', ['--check'], 2, None, ['missing', '--check']),
    ('primitivemeshes', ['--list'], 2, None, ["'--list'"]),
    ('imagegen', [], 2, None, ['missing']),
    ('soundgen', ['OUT', 'extra'], 2, 'OUT', ["'extra'"]),
    ('masterserver', ['--port', '70000'], 2, None, ['--port', "'70000'"]),
    ('masterserver', ['--links', '-5'], 2, None, ['--links', "'-5'", '1 to 4000']),
    ('masterserver', ['--links', '4001'], 2, None, ['--links', "'4001'", '1 to 4000']),
    ('masterserver', ['--links', ' 5'], 2, None, ['--links', "' 5'"]),
    ('masterserver', ['--list-mib', 'abc'], 2, None, ['--list-mib', "'abc'", '1 to 4096']),
    ('masterserver', ['--list-mib', '1000000'], 2, None, ['--list-mib', "'1000000'", '1 to 4096']),
    ('masterserver', ['--idle-seconds'], 2, None, ['missing', '--idle-seconds']),
    ('masterserver', ['stray'], 2, None, ["'stray'"]),
    ('netprobe', ['server', '--port', '70000', '--frames', '1'], 2, None, ['--port', "'70000'"]),
    ('netprobe', ['server', '--frames', '-1'], 2, None, ['--frames', "'-1'"]),
    # An empty path (the file layer would take it for the root folder) or an option where a path
    # goes is a wrong command line, in every path a tool takes.
    ('imagegen', [''], 2, None, ["''"]),
    ('soundgen', [''], 2, None, ["''"]),
    ('contentbuilder', ['', 'OUT'], 2, 'OUT', ["''"]),
    ('contentbuilder', ['NOTHING', ''], 2, None, ["''"]),
    ('contentbuilder', ['NOTHING', 'OUT', ''], 2, 'OUT', ["''"]),
    ('contentbuilder', ['--verbose', 'NOTHING', 'OUT'], 2, 'OUT', ["'--verbose'"]),
    ('contentbuilder', ['--class-ids', 'extra'], 2, None, ["'extra'"]),
    ('bundlebuilder', ['--level', '9', 'OUT', 'NOTHING'], 2, '--level', ["'--level'"]),
    ('bundlebuilder', ['--level'], 2, None, ["'--level'"]),
    ('bundlebuilder', ['OUT', ''], 2, 'OUT', ["''"]),
    ('bundlebuilder', ['', 'NOTHING'], 2, None, ["''"]),
    ('shaderdump', ['--renderer', '-1', 'EMPTY'], 2, None, ['--renderer', "'-1'", '8, 10 or 11']),
    ('shaderdump', ['--renderer', '9', 'EMPTY'], 2, None, ['--renderer', "'9'"]),
    ('shaderdump', ['--renderer', '12', 'EMPTY'], 2, None, ['--renderer', "'12'"]),
    ('shaderdump', ['EMPTY', ''], 2, None, ["''"]),
    ('serializedfile', ['dump', ''], 2, None, ["''"]),
    ('serializedfile', ['records', 'MAINDATA', '--data', 'OUT'], 1, None, None),
    ('serializedfile', ['records', 'MAINDATA', '--data', ''], 2, None, ['--data', "''"]),
    ('serializedfile', ['write', 'NOTHING'], 1, None, None),
    ('serializedfile', ['write', ''], 2, None, ["''"]),
    ('netprobe', ['server', '--port', '45000', '--home', 'EMPTY', '--frames', '1'], 1, None, None),
    ('netprobe', ['server', '--port', '45000', '--home', '', '--frames', '1'], 2, None, ['--home', "''"]),
    ('occlusionwriter', ['--objects', '', '--gates', '1', '-o', 'OUT'], 2, 'OUT', ['--objects', "''"]),
    ('occlusionwriter', ['--gates', '1', '-o', 'OUT'], 2, 'OUT', ['missing', '--objects']),
    ('occlusionwriter', ['--objects', '0:0', '--gates', '1', '-o', ''], 2, None, ['-o', "''"]),
    ('occlusionwriter', ['--print', ''], 2, None, ['--print', "''"]),
    ('navmesh', ['build', '', 'OUT'], 2, 'OUT', ["''"]),
    ('navmesh', ['build', 'EMPTY', ''], 2, None, ["''"]),
    ('navmesh', ['dump', ''], 2, None, ["''"]),
    ('webstream', ['pack', '', 'EMPTY'], 2, None, ["''"]),
    ('webstream', ['pack', 'OUT', ''], 2, 'OUT', ["''"]),
    ('webstream', ['list', ''], 2, None, ["''"]),
    ('drawdemo', ['--gles', '3', '--out', ''], 2, None, ['--out', "''"]),
    ('procdemo', ['--gles', '3', '--package', ''], 2, None, ['--package', "''"]),
    ('procdemo', ['--gles', '3', '--package', 'EMPTY', '--out', ''], 2, None, ['--out', "''"]),
    ('spriteprobe', [''], 2, None, ["''"]),
    ('spriteprobe', ['NOISE', '--out', ''], 2, None, ['--out', "''"]),
    ('animtool', ['dump', ''], 2, None, ["''"]),
    ('animtool', ['compile', 'EMPTY', ''], 2, None, ["''"]),
    ('animtool', ['pack', 'EMPTY', 'EMPTY', ''], 2, None, ["''"]),
    ('primitivemeshes', ['--check', ''], 2, None, ['--check', "''"]),
    # Lists, numbers after a word and numbers inside a value: each wrong one is named with its place.
    ('occlusionwriter', ['--objects', '0:0', '--gates', '-1', '--record'], 2, None,
     ['--gates', "'-1'", '0 to 2147483647']),
    ('occlusionwriter', ['--objects', '0:0', '--gates', ' 1', '-o', 'OUT'], 2, 'OUT', ['--gates', "' 1'"]),
    ('occlusionwriter', ['--objects', '0:0', '--gates', '1,', '--record'], 2, None, ['--gates', 'entry 2']),
    ('occlusionwriter', ['--objects', '-1:-1', '--record'], 2, None, ['--objects', "'-1:-1'", '0 to 2147483647']),
    ('occlusionwriter', ['--objects', '0:-1,1:1', '--gates', '2', '-o', 'OUT'], 2, 'OUT',
     ['--objects', 'entry 2', "'1:1'", '-1 to 0']),
    ('shaderdump', ['--renderer'], 2, None, ['missing', '--renderer', '8, 10 or 11']),
    ('shaderdump', ['EMPTY', '--renderer'], 2, None, ['missing', '--renderer', '8, 10 or 11']),
    ('shaderdump', ['EMPTY', '--renderer', '9'], 2, None, ['--renderer', "'9'", '8, 10 or 11']),
    ('navmesh', ['query', 'EMPTY', 'path', 'a', 'b', 'c', 'd'], 2, None, ['X0', 'number 1 of 4', 'path', "'a'"]),
    ('navmesh', ['query', 'EMPTY', 'path', '1', '2', '3', ' 4'], 2, None, ['Z1', 'number 4 of 4', "' 4'"]),
    ('navmesh', ['query', 'EMPTY', 'ray', '1', '2', '3', '1e39'], 2, None, ['Z1', 'ray', "'1e39'", 'a number from']),
    ('navmesh', ['query', 'EMPTY', 'edge', '1'], 2, None, ['missing', 'Z', 'number 2 of 2', 'edge']),
    ('navmesh', ['query', 'EMPTY', 'edge', '1', '2', '3'], 2, None, ["'3'"]),
    ('navmesh', ['dump', 'EMPTY', '--link', '1', '2', '3', '4', 'x', '6'], 2, None,
     ['EY', 'number 5 of 6', '--link', "'x'", 'a number from']),
    ('navmesh', ['dump', 'EMPTY', '--oneway'], 2, None, ["'--oneway'"]),
    ('spriteprobe', ['NOISE', '--rect', '1, 2,3,4'], 2, None, ['--rect', "'1, 2,3,4'", 'X,Y,W,H']),
    ('animtool', ['ik', 'EMPTY', '--goal', 'LeftFoot=1, 2,3'], 2, None, ['--goal', "'LeftFoot=1, 2,3'"]),
    ('animtool', ['override', 'EMPTY', 'EMPTY', '--set'], 2, None, ['missing', '--set']),
    ('animtool', ['optimize', 'EMPTY', '--expose'], 2, None, ['missing', '--expose']),
    ('animtool', ['step'], 2, None, ['missing', 'step']),
    # A --set value its parameter does not take, known once the controller is read.
    ('animtool', ['step', 'CONTROLLER', '--set', 'Speed=fast'], 1, None, ['--set Speed', "'fast'", 'a number from']),
    ('animtool', ['step', 'CONTROLLER', '--set', 'Stance=2.5'], 1, None,
     ['--set Stance', "'2.5'", 'a whole number from']),
    ('animtool', ['step', 'CONTROLLER', '--set', 'Grounded=yes'], 1, None,
     ['--set Grounded', "'yes'", 'true, false, 1 or 0']),
    ('masterserver', ['--address', 'localhost'], 2, None, ['--address', "'localhost'", 'IPv4']),
    ('netprobe', ['client', '--frames'], 2, None, ['missing', '--frames', '1 to 1000000']),
]


def check_mistyped_script(source, build):
    """The getting-started example with its script class mistyped: the builder names the record, and
    no message without a file and line comes before."""
    import shutil
    builder = os.path.join(build, 'Tools', 'contentbuilder', 'contentbuilder')
    data = os.path.join(build, 'examples', 'hello', 'Data')
    if not os.path.isdir(data):
        return ['%s is not built' % data]
    with tempfile.TemporaryDirectory() as scratch:
        content = os.path.join(scratch, 'content')
        os.mkdir(content)
        with open(os.path.join(source, 'examples', 'hello', 'content', 'mainData.records'), encoding='utf-8') as f:
            records = f.read()
        if 'm_ClassName = "Hello"' not in records:
            return ['examples/hello/content/mainData.records has no m_ClassName = "Hello"']
        with open(os.path.join(content, 'mainData.records'), 'w', encoding='utf-8') as f:
            f.write(records.replace('m_ClassName = "Hello"', 'm_ClassName = "Helo"'))
        shutil.copytree(data, os.path.join(scratch, 'Data'))
        ran = subprocess.run([builder, content, os.path.join(scratch, 'Data'),
                              os.path.join(build, 'app', 'System', 'Library', 'Fonts')],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True,
                             errors='replace', timeout=300)
        faults = []
        if ran.returncode != 1 or 'record MonoScript' not in ran.stdout or 'Helo' not in ran.stdout:
            faults.append('a mistyped script class ended with %d:\n%s' % (ran.returncode, ran.stdout[-600:]))
        if '(Filename:' in ran.stdout:
            faults.append('a mistyped script class printed a message without its file and line:\n%s' % ran.stdout[-600:])
        return faults


# What a failure says; a refused command line says it on standard error only.
FAILURE_WORDS = re.compile(r'(?i)error|cannot|can not|could not|usage:|no parse tree')


def check_bad_inputs(source, build):
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        places = {'EMPTY': os.path.join(scratch, 'empty'), 'NOISE': os.path.join(scratch, 'noise'),
                  'NOTHING': os.path.join(scratch, 'nothing'), 'OUT': os.path.join(scratch, 'out'),
                  'MAINDATA': os.path.join(build, 'app', 'Data', 'mainData'),
                  'CONTROLLER': os.path.join(scratch, 'locomotion.controller')}
        compiled = subprocess.run([os.path.join(build, 'Tools', 'animtool', 'animtool'), 'compile',
                                   os.path.join(source, 'content', 'controllers', 'Locomotion.controller'),
                                   places['CONTROLLER']], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  universal_newlines=True, errors='replace', timeout=120)
        if compiled.returncode != 0:
            faults.append('animtool compile of the Locomotion controller ended with %d:\n%s' % (
                compiled.returncode, compiled.stdout[-400:]))
        open(places['EMPTY'], 'wb').close()
        with open(places['NOISE'], 'wb') as noise:
            noise.write(bytes((i * 151 + 7) % 256 for i in range(4096)))
        os.mkdir(places['NOTHING'])
        for tool, arguments, status, unwritten, named in BAD_INPUTS:
            program = os.path.join(build, 'Tools', tool, tool)
            if not os.access(program, os.X_OK):
                faults.append('%s is not built' % program)
                continue
            words = [places.get(word, word) for word in arguments]
            ran = subprocess.run([program] + words, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=scratch,
                                 universal_newlines=True, errors='replace', timeout=120)
            line = '%s %s' % (tool, ' '.join(arguments))
            if ran.returncode != status:
                faults.append('%s ended with %d, not %d:\n%s' % (line, ran.returncode, status, ran.stderr[-400:]))
            elif not ran.stderr.strip():
                faults.append('%s ended with %d and said nothing on standard error' % (line, status))
            elif FAILURE_WORDS.search(ran.stdout):
                faults.append('%s ended with %d and printed its failure on standard output:\n%s' % (
                    line, status, ran.stdout[:400]))
            elif named:
                first = ran.stderr.splitlines()[0]
                missing = [word for word in named if word not in first]
                if not first.startswith(tool + ': ') or missing:
                    faults.append('%s: the first line of standard error, "%s", does not name %s' % (
                        line, first, ', '.join(missing) or 'the tool'))
            if unwritten and os.path.exists(places.get(unwritten, os.path.join(scratch, unwritten))):
                faults.append('%s wrote %s' % (line, unwritten))
    return faults


# Every place a tool reads a file whole, with @ for it: handed a fifo with no writer or a folder, the
# tool ends with status 1 at once, saying "'@' is not a regular file" on the first line of standard
# error that names it. In the other arguments, as in BAD_INPUTS, EMPTY is an empty file, OUT an unwritten
# path, CONTROLLER the game's compiled Locomotion controller, CLIPS its clips, MANNEQUIN the folder of
# the mannequin's hierarchy, HIERARCHY that hierarchy and HOME an empty folder. The last column is
# where a folder is an answer of its own: "folder" when the slot takes a folder (it is then refused or
# read as one, naming it), "fifo" too when it takes a folder in place of a file (a fifo is refused
# as neither).
# netprobe takes its password file as part of its command line: one it can not read ends it with 2.
INPUT_SLOTS = [
    ('animtool', ['compile', '@', 'OUT'], None),
    ('animtool', ['dump', '@'], None),
    ('animtool', ['roundtrip', '@'], None),
    ('animtool', ['step', '@'], None),
    ('animtool', ['evaluate', '@', '--clips', 'CLIPS'], None),
    ('animtool', ['evaluate', 'CONTROLLER', '--clips', '@'], None),
    ('animtool', ['evaluate', 'CONTROLLER', '--clips', 'CLIPS', '--avatar', '@'], None),
    ('animtool', ['pack', '@', 'EMPTY', 'OUT'], None),
    ('animtool', ['pack', 'EMPTY', '@', 'OUT'], None),
    ('animtool', ['avatar', '@'], None),
    ('animtool', ['build-avatar', '@', '--generic', 'Root', 'OUT'], 'folder'),
    ('animtool', ['build-avatar', 'HIERARCHY', '--human', '@', 'OUT'], None),
    ('animtool', ['build-avatar', 'MANNEQUIN', '--human', '@', 'OUT'], None),
    ('animtool', ['ik', '@', '--goal', 'LeftFoot=1,2,3'], None),
    ('animtool', ['play', '@', 'CLIPS'], None),
    ('animtool', ['play', 'EMPTY', '@'], None),
    ('animtool', ['override', '@', 'CLIPS', '--set', 'Walk=Run'], None),
    ('animtool', ['override', 'EMPTY', '@', '--set', 'Walk=Run'], None),
    ('animtool', ['optimize', '@'], None),
    ('bundlebuilder', ['OUT', '@'], 'fifo'),
    ('contentbuilder', ['@', 'OUT'], 'fifo'),
    ('navmesh', ['build', '@', 'OUT'], None),
    ('navmesh', ['dump', '@'], None),
    ('navmesh', ['query', '@', 'edge', '1', '2'], None),
    ('navmesh', ['crowd', '@'], None),
    ('netprobe', ['server', '--port', '45000', '--home', 'HOME', '--frames', '1', '--password-file', '@'], None),
    ('occlusionwriter', ['--print', '@'], None),
    ('primitivemeshes', ['--check', '@'], None),
    ('procdemo', ['--gles', '3', '--package', '@'], None),
    ('serializedfile', ['dump', '@'], None),
    ('serializedfile', ['records', '@'], None),
    ('serializedfile', ['records', 'MAINDATA', '--data', '@'], 'fifo'),
    ('shaderdump', ['@'], None),
    ('spriteprobe', ['@'], None),
    ('webstream', ['list', '@'], None),
    ('webstream', ['pack', 'OUT', '@'], None),
    ('webstream', ['pack', 'OUT', 'EMPTY', '@'], None),
]


def run_beside_fifo(command, fifo, cwd):
    """Runs the command and answers (status, output, errors, waited). A tool that opens the fifo to read
    it waits for a writer: every 5 s one comes (opening it succeeds only while a reader has it open)
    and goes at once, so that the tool reads an empty file and ends, and "waited" is true. A tool that
    is only slow is waited for, up to 300 s."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                               universal_newlines=True, errors='replace')
    waited = False
    for _ in range(60):
        try:
            out, err = process.communicate(timeout=5)
            return process.returncode, out, err, waited
        except subprocess.TimeoutExpired:
            pass
        try:
            os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            waited = True
        except OSError:
            pass
    process.kill()
    out, err = process.communicate()
    return process.returncode, out, err, True


def check_input_slots(source, build):
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        places = {'EMPTY': os.path.join(scratch, 'empty'), 'OUT': os.path.join(scratch, 'out'),
                  'HOME': os.path.join(scratch, 'home'), 'CONTROLLER': os.path.join(scratch, 'locomotion.controller'),
                  'CLIPS': os.path.join(source, 'content', 'controllers', 'Locomotion.clips'),
                  'MANNEQUIN': os.path.join(source, 'content', 'mannequin'),
                  'HIERARCHY': os.path.join(source, 'content', 'mannequin', 'hierarchy.txt'),
                  'MAINDATA': os.path.join(build, 'app', 'Data', 'mainData')}
        open(places['EMPTY'], 'wb').close()
        os.mkdir(places['HOME'])
        subprocess.run([os.path.join(build, 'Tools', 'animtool', 'animtool'), 'compile',
                        os.path.join(source, 'content', 'controllers', 'Locomotion.controller'), places['CONTROLLER']],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        fifo, folder = os.path.join(scratch, 'fifo'), os.path.join(scratch, 'folder')
        os.mkfifo(fifo)
        os.mkdir(folder)
        for tool, arguments, takes in INPUT_SLOTS:
            program = os.path.join(build, 'Tools', tool, tool)
            for kind, target in (('fifo', fifo), ('folder', folder)):
                words = [target if word == '@' else places.get(word, word) for word in arguments]
                status, out, err, waited = run_beside_fifo([program] + words, fifo, scratch)
                line = '%s %s (a %s)' % (tool, ' '.join(arguments), kind)
                # The first line that names it (the engine's console may speak before).
                first = next((said for said in err.splitlines() if target in said), '')
                own = takes == 'folder' and kind == 'folder' or takes == 'fifo'
                said = target in first and (own or "'%s' is not a regular file" % target in first)
                if waited:
                    faults.append('%s waited for a writer' % line)
                elif status != (2 if tool == 'netprobe' else 1) or not said:
                    faults.append('%s ended with %d, saying "%s"' % (line, status, first))
                if os.path.exists(places['OUT']):
                    faults.append('%s wrote OUT' % line)
                    os.remove(places['OUT'])
        # A Data folder whose mainData is a fifo.
        data = os.path.join(scratch, 'data')
        os.mkdir(data)
        os.mkfifo(os.path.join(data, 'mainData'))
        program = os.path.join(build, 'Tools', 'serializedfile', 'serializedfile')
        status, out, err, waited = run_beside_fifo([program, 'records', places['MAINDATA'], '--data', data],
                                                   os.path.join(data, 'mainData'), scratch)
        if waited or status != 1 or "'%s' is not a regular file" % os.path.join(data, 'mainData') not in err:
            faults.append('serializedfile records with a fifo for DATA_FOLDER/mainData ended with %d%s:\n%s' % (
                status, ' after a writer came' if waited else '', err[-400:]))
    return faults


# The scripts a user runs, each with a line it takes: --help answers with status 0, a wrong line
# (an unknown option, a word too many) ends with status 2.
SCRIPTS = [('Tools/guiskin/make_gui_skin.py', []), ('bench/run_brief.py', ['BUILD']),
           ('content/tests/engine-demo/chime.py', [])]


def check_scripts(source):
    faults = []
    with tempfile.TemporaryDirectory() as scratch:
        for script, line in SCRIPTS:
            program = os.path.join(source, script)
            for words, status in ((['--help'], 0), (line + ['--no-such-option'], 2), (line + ['stray', 'words'], 2)):
                ran = subprocess.run([sys.executable, program] + words, cwd=scratch, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, universal_newlines=True, errors='replace', timeout=60)
                said = ran.stdout if status == 0 else ran.stderr
                if ran.returncode != status or 'usage: ' + os.path.basename(script) not in said:
                    faults.append('%s %s ended with %d, not %d:\n%s' % (script, ' '.join(words), ran.returncode,
                                                                      status, (ran.stderr or ran.stdout)[-400:]))
        # The skin's script on a copy of its records, run from another folder: a wrong line leaves the
        # file as it was; a right one writes the skin's part, wherever it runs.
        records = os.path.join(source, 'content', 'velto default resources.records')
        copy = os.path.join(scratch, 'source')
        os.makedirs(os.path.join(copy, 'Tools', 'guiskin'))
        os.makedirs(os.path.join(copy, 'content'))
        shutil.copy(os.path.join(source, 'Tools', 'guiskin', 'make_gui_skin.py'), os.path.join(copy, 'Tools', 'guiskin'))
        with open(records, encoding='utf-8') as f:
            shipped = f.read()
        begin = shipped.index('# game skin begins')
        end = shipped.index('# game skin ends\n') + len('# game skin ends\n')
        stale = shipped[:begin] + shipped[begin:shipped.index('\n', begin) + 1] + '# game skin ends\n' + shipped[end:]
        copied = os.path.join(copy, 'content', 'velto default resources.records')
        with open(copied, 'w', encoding='utf-8') as f:
            f.write(stale)
        script = os.path.join(copy, 'Tools', 'guiskin', 'make_gui_skin.py')
        for words, status, after in ((['--help'], 0, stale), (['stray'], 2, stale), ([], 0, shipped)):
            ran = subprocess.run([sys.executable, script] + words, cwd=scratch, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, universal_newlines=True, errors='replace', timeout=60)
            with open(copied, encoding='utf-8') as f:
                written = f.read()
            if ran.returncode != status or written != after:
                faults.append('make_gui_skin.py %s, run from another folder, ended with %d and %s:\n%s' % (
                    ' '.join(words), ran.returncode, 'left the records as they were' if written == stale else
                    'wrote other records than the shipped ones', ran.stderr[-400:]))
    return faults


# What the engine prints on its console as it starts and works (its physics, its scripting runtime,
# its log's file and line): none of it belongs in a tool's data.
ENGINE_LINES = re.compile(r'(?m)^(Physics: |Non platform assembly: |Platform assembly: )|\(Filename: ')


def check_data_output(source, build):
    """Each tool's data on standard output without an engine line: the records printed from a built
    file build again with contentbuilder into a file that prints the same records."""
    faults = []
    tools = os.path.join(build, 'Tools')
    with tempfile.TemporaryDirectory() as scratch:
        content, data = os.path.join(scratch, 'content'), os.path.join(scratch, 'Data')
        os.mkdir(content)
        demo = os.path.join(build, 'engine-demo', 'Data')
        shutil.copytree(os.path.join(demo, 'Managed'), os.path.join(data, 'Managed'))
        runs = [
            ['physicsprobe', '--steps', '2'],
            ['serializedfile', 'records', os.path.join(demo, 'level0'), '--data', demo],
            ['serializedfile', 'records', os.path.join(build, 'app', 'Data', 'mainData')],
            ['serializedfile', 'dump', os.path.join(demo, 'level0')],
            ['contentbuilder', content, data],
            ['serializedfile', 'records', os.path.join(data, 'level0'), '--data', data],
            ['bundlebuilder', os.path.join(scratch, 'sample.bundle'),
             os.path.join(source, 'tests', 'serialize', 'bundles', 'fixtures', 'sample', 'CAB-sample-main.records'),
             os.path.join(source, 'tests', 'serialize', 'bundles', 'fixtures', 'sample', 'CAB-sample-props.records')],
            ['contentbuilder', '--class-ids'],
        ]
        printed = []
        for run in runs:
            ran = subprocess.run([os.path.join(tools, run[0], run[0])] + run[1:], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, universal_newlines=True, errors='replace', timeout=300)
            line = ' '.join(run)
            if ran.returncode != 0:
                faults.append('%s ended with %d:\n%s' % (line, ran.returncode, ran.stderr[-400:]))
            engine = ENGINE_LINES.search(ran.stdout)
            if engine:
                at = ran.stdout.rfind('\n', 0, engine.start()) + 1
                faults.append('%s printed an engine line on standard output: "%s"' % (
                    line, ran.stdout[at:ran.stdout.find('\n', engine.start())]))
            if run[:2] == ['serializedfile', 'records'] and run[2].startswith(demo):
                # Saved as a content file, for contentbuilder to build again.
                with open(os.path.join(content, 'level0.records'), 'w', encoding='utf-8') as saved:
                    saved.write(ran.stdout)
            if run[:2] == ['serializedfile', 'records'] and run[-1] in (demo, data):
                printed.append(ran.stdout)
        if len(printed) == 2 and printed[0] != printed[1]:
            faults.append('the records printed from the rebuilt level0 differ from those it was built from')
        # The game's mainData printed reads back as records (its quoted field names, the tag manager's
        # "Builtin Layer N", each a field of its own), whatever its references to other files, which
        # the records do not name.
        game = os.path.join(build, 'app', 'Data')
        again = os.path.join(scratch, 'game-content')
        os.mkdir(again)
        with open(os.path.join(again, 'mainData.records'), 'w', encoding='utf-8') as saved:
            saved.write(subprocess.run([os.path.join(tools, 'serializedfile', 'serializedfile'), 'records',
                                        os.path.join(game, 'mainData'), '--data', game], stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, universal_newlines=True, errors='replace',
                                       timeout=300).stdout)
        shutil.copytree(os.path.join(game, 'Managed'), os.path.join(scratch, 'game-data', 'Managed'))
        built = subprocess.run([os.path.join(tools, 'contentbuilder', 'contentbuilder'), again,
                                os.path.join(scratch, 'game-data')], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, universal_newlines=True, errors='replace', timeout=300)
        unread = [line for line in built.stdout.splitlines() if line.startswith('error:') and 'names no file' not in line]
        if unread:
            faults.append('the records printed from the game\'s mainData do not read back:\n' + '\n'.join(unread[:5]))
    return faults


# The seams table: a row of an interface in bold, `IName` and its header, then a row for each of its
# hooks in the header's order; or the interface's row alone, saying in its second cell what fills
# all of its hooks alike ("all N hooks" in its first cell when it counts them).
SEAM_INTERFACE = re.compile(r'^\|\s*\*\*`(I\w+)` \(`([^`]+)`\)\*\*([^|]*)\|(.*)\|\s*$')
SEAM_HOOK = re.compile(r'^\|\s*`(\w+)`\s*\|(.*)\|\s*$')
SEAM_SOURCES = ('Classes', 'Runtime', 'bindings', 'Host')
# A hook row that says the filler leaves the hook to the interface's own answer.
SEAM_UNFILLED = re.compile(r'^\s*(the base|empty)\b')


def cpp_code(text):
    """The text without comments, string literals and preprocessor lines."""
    text = re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', ' ', text, flags=re.S)
    return re.sub(r'(?m)^\s*#[^\n]*', ' ', text)


def class_declarations(code, name):
    """The base clause and the top-level declarations of class `name` in code (nested bodies
    dropped), or None when the code does not define it."""
    found = re.search(r'\b(?:class|struct)\s+%s\b(\s+final)?\s*(:[^;{]*)?\{' % re.escape(name), code)
    if not found:
        return None
    depth, at, top = 1, found.end(), []
    while at < len(code) and depth > 0:
        c = code[at]
        if c == '{':
            depth += 1
            if depth == 2:
                top.append(';')
        elif c == '}':
            depth -= 1
        elif depth == 1:
            top.append(c)
        at += 1
    return found.group(2) or '', ''.join(top).split(';')


def declared_methods(declarations, marker):
    """The names of the declarations that carry `marker` (virtual, override), destructors aside."""
    names = []
    for declaration in declarations:
        if not re.search(r'\b%s\b' % marker, declaration) or '~' in declaration:
            continue
        name = re.search(r'(\w+)\s*\(', declaration)
        if name:
            names.append(name.group(1))
    return names


def source_code(source):
    """{path relative to source: code} of the C++ files the Player is built from."""
    files = {}
    for folder in SEAM_SOURCES:
        for root, _, names in os.walk(os.path.join(source, folder)):
            for name in names:
                if name.endswith(('.h', '.cpp')):
                    path = os.path.join(root, name)
                    with open(path, encoding='utf-8', errors='replace') as f:
                        files[os.path.relpath(path, source)] = cpp_code(f.read())
    return files


def seam_tables(doc):
    """The interfaces of the seams table in order: (line, name, header, first cell's rest, filled
    alike, [(line, hook, cell)])."""
    interfaces, inside = [], False
    with open(doc, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if line.startswith('#'):
                inside = line.strip('# \n') == 'Seams the Player fills'
                continue
            if not inside:
                continue
            interface = SEAM_INTERFACE.match(line)
            hook = SEAM_HOOK.match(line)
            if interface:
                interfaces.append((number, interface.group(1), interface.group(2), interface.group(3).strip(),
                                   interface.group(4).strip(), []))
            elif hook and interfaces:
                interfaces[-1][5].append((number, hook.group(1), hook.group(2).strip()))
    return interfaces


def check_seams(source, doc):
    code = source_code(source)
    derived = {}
    for path, text in code.items():
        for found in re.finditer(r'\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*:([^;{]*)\{', text):
            for base in re.findall(r'\b(I[A-Z]\w*)\b', found.group(2)):
                derived.setdefault(base, []).append((found.group(1), path))
    interfaces = seam_tables(doc)
    if not interfaces:
        sys.exit('%s has no "Seams the Player fills" table' % doc)
    faults, hooks_seen = [], 0
    named = set()
    for number, name, header, first, alike, rows in interfaces:
        named.add(name)
        where = '%s line %d' % (os.path.basename(doc), number)
        declared = class_declarations(code.get(header, ''), name)
        if declared is None:
            faults.append('%s: %s does not define %s' % (where, header, name))
            continue
        hooks = declared_methods(declared[1], 'virtual')
        if not hooks:
            faults.append('%s: %s declares no hooks' % (where, name))
            continue
        hooks_seen += len(hooks)
        fillers = {cls: path for cls, path in derived.get(name, [])}
        overrides = {cls: declared_methods(class_declarations(code[path], cls)[1], 'override')
                     for cls, path in fillers.items()}

        def named_fillers(cell):
            return [cls for cls in re.findall(r'`(\w+)(?:::\w+)?`', cell) if cls in fillers]

        def check_cell(line, cell, hook):
            at = '%s line %d' % (os.path.basename(doc), line)
            for path in re.findall(r'`([\w/.-]+\.(?:cpp|h))`', cell):
                if path not in code:
                    faults.append('%s: %s is not a file of the source' % (at, path))
            for path, cls in re.findall(r'`([\w/.-]+\.(?:cpp|h))` `(\w+)(?:::\w+)?`', cell):
                if cls in fillers and fillers[cls] != path:
                    faults.append('%s: %s is in %s, not in %s' % (at, cls, fillers[cls], path))
            for cls, method in re.findall(r'`(\w+)::(\w+)`', cell):
                if cls in fillers and method != hook:
                    faults.append('%s: the row of %s names %s::%s' % (at, hook, cls, method))
            if SEAM_UNFILLED.match(cell):
                filling = [cls for cls in fillers if hook in overrides[cls]]
                if filling:
                    faults.append('%s: %s says %s is left to %s, but %s fills it' % (
                        at, name, hook, SEAM_UNFILLED.match(cell).group(1), ' and '.join(filling)))
                return
            mentioned = named_fillers(cell)
            if not mentioned:
                faults.append('%s: the row of %s::%s names no class that fills it' % (at, name, hook))
            elif not any(hook in overrides[cls] for cls in mentioned):
                faults.append('%s: %s does not fill %s::%s' % (at, ' or '.join(mentioned), name, hook))

        if alike:
            for _, hook, _ in rows:
                faults.append('%s: %s is filled alike in its own row, yet has a row for %s' % (where, name, hook))
            count = re.search(r'\ball (\d+) hooks\b', first)
            if count and int(count.group(1)) != len(hooks):
                faults.append('%s: %s has %d hooks, not %s' % (where, name, len(hooks), count.group(1)))
            for hook in hooks:
                check_cell(number, alike, hook)
            continue
        listed = [hook for _, hook, _ in rows]
        faults += ['%s: %s (%s) has no row for its hook %s' % (where, name, header, hook)
                   for hook in hooks if hook not in listed]
        faults += ['%s line %d: %s has no hook %s' % (os.path.basename(doc), line, name, hook)
                   for line, hook, _ in rows if hook not in hooks]
        if not any(hook not in listed for hook in hooks) and listed != hooks:
            faults.append('%s: the rows of %s are not in the order of %s' % (where, name, header))
        for line, hook, cell in rows:
            if hook in hooks:
                check_cell(line, cell, hook)
    # Every interface the shell fills is one of the table's.
    for base, classes in sorted(derived.items()):
        for cls, path in classes:
            if path.startswith('Classes/') and base not in named:
                faults.append('%s fills %s in %s, which %s does not list' % (cls, base, path, os.path.basename(doc)))
    if faults:
        sys.exit('\n'.join(faults))
    print('%d interfaces, %d hooks, the same in the headers and %s' % (len(interfaces), hooks_seen, doc))


CLASS_ID_ROW = re.compile(r'^\|\s*`?([A-Za-z0-9_]+)`?\s*\|\s*(\d+)\s*\|\s*$')


def check_class_ids(builder, readme):
    run = subprocess.run([builder, '--class-ids'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         universal_newlines=True, timeout=120)
    if run.returncode != 0:
        sys.exit('%s --class-ids ended with status %d:\n%s' % (builder, run.returncode, run.stdout))
    printed = [tuple(line.split(' ', 1)[::-1]) for line in run.stdout.splitlines() if line]
    listed, inside = [], False
    with open(readme, encoding='utf-8') as doc:
        for line in doc:
            if line.startswith('#'):
                inside = line.strip('# \n').lower() == 'component class ids'
            row = CLASS_ID_ROW.match(line.strip()) if inside else None
            if row:
                listed.append((row.group(1), row.group(2)))
    if not listed:
        sys.exit('%s has no "Component class ids" table' % readme)
    if listed != printed:
        faults = ['%s lacks %s %s' % (readme, name, number) for name, number in printed if (name, number) not in listed]
        faults += ['%s lists %s %s, which the builder does not print' % (readme, name, number)
                   for name, number in listed if (name, number) not in printed]
        sys.exit('\n'.join(faults or ['%s lists the class ids in another order than the builder' % readme]))
    print('%d component class ids, the same in %s' % (len(listed), readme))


def check_readmes(source, readme):
    """Each folder of the README's "Where things are" table, and every subsystem under Runtime/, has a
    README.md, as the README says."""
    with open(readme, encoding='utf-8') as f:
        text = f.read()
    folders = re.findall(r'(?m)^\| `([^`]+)/` \|', text.split('## Where things are', 1)[-1])
    if not folders:
        sys.exit('%s has no "Where things are" table' % readme)
    expanded = []
    for folder in folders:
        if folder == 'Runtime/<subsystem>':
            runtime = os.path.join(source, 'Runtime')
            expanded += ['Runtime/' + name for name in sorted(os.listdir(runtime))
                         if os.path.isdir(os.path.join(runtime, name))]
        else:
            expanded.append(folder)
    missing = [folder for folder in expanded if not os.path.isfile(os.path.join(source, folder, 'README.md'))]
    if missing:
        sys.exit('%s says every folder of its table has a README; these have none: %s' % (readme, ', '.join(missing)))
    print('%d folders, each with a README' % len(expanded))


def main(argv):
    if len(argv) == 4 and argv[1] == 'options':
        check_options(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == 'seams':
        check_seams(os.path.abspath(argv[2]), os.path.abspath(argv[3]))
    elif len(argv) == 4 and argv[1] == 'readmes':
        check_readmes(os.path.abspath(argv[2]), os.path.abspath(argv[3]))
    elif len(argv) == 4 and argv[1] == 'classids':
        check_class_ids(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == 'tools':
        check_tools(os.path.abspath(argv[2]), os.path.abspath(argv[3]))
    elif len(argv) >= 5 and argv[1] == 'commands':
        check_commands(os.path.abspath(argv[2]), os.path.abspath(argv[3]), [os.path.abspath(d) for d in argv[4:]])
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(sys.argv)
