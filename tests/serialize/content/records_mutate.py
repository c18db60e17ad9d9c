#!/usr/bin/env python3
"""Mutated content through the content builder: each mutant is one records file of a seed content
folder with one slip (a flipped byte, a truncation, a deleted or duplicated line, a dropped field,
a wrong class or value kind, a wrong id, two references swapped), built with the builder. A mutant
is a fault when the builder crashes (a signal or a status other than 0, 1 and 2), runs past the
time limit, accepts (status 0) a file the reader of records_check.py calls broken, or refuses with
an error that does not name its file and line.

    records_mutate.py --builder PATH [--count N] [--random-seed S] [--jobs J] [--timeout SECONDS]
                      [--work DIR] [--keep] FOLDER...

FOLDER is CONTENT[,MANAGED[,FILES]]: a content folder, the Managed/ folder its scripts need and
the file folder of its `file "PATH"` values (either may be left empty). Prints the count of each
outcome by kind of slip and each fault; status 1 when there is a fault."""

import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import records_check  # noqa: E402

KINDS = ["flip", "truncate", "delete-line", "duplicate-line", "drop-field", "wrong-type", "wrong-id",
         "swap-refs", "misspell-external", "transform-loop"]
FAULTS = ["crash", "hang", "accepted-broken", "unplaced-error"]
PUNCTUATION = b'{}[]=,@:"#-.\\\n 0123456789xeE'
AGREEMENT_FIELDS = ["m_GameObject", "m_Component", "m_Script", "first", "second", "m_Father",
                    "m_Children"]
REF = re.compile(rb"@[0-9]+(:[0-9]+)?")
HEADER = re.compile(rb"^([A-Za-z_][A-Za-z0-9_]*) (-?[0-9]+) \{", re.M)
VALUE = re.compile(rb"= *(\"(?:[^\"\\\n]|\\.)*\"|@[0-9:]+|-?[0-9][0-9.eE+-]*|true|false|null|\[|\{)")
CLASS_ID = re.compile(rb"first = ([0-9]+)")
EXTERNAL = re.compile(rb'^external "([^"\n]*)"', re.M)
FATHER = re.compile(rb"m_Father = (@[0-9]+|null)")
CHILDREN = re.compile(rb"m_Children = \[([^\]]*)\]")
LOCAL_REF = re.compile(rb"@([0-9]+)(?![0-9:])")


def transforms_of(data):
    """The Transform records of `data`: {local id: (start, end)} of each record's text, found by its
    header and the next record's."""
    headers = list(HEADER.finditer(data))
    found = {}
    for i, h in enumerate(headers):
        if h.group(1) in (b"Transform", b"RectTransform"):
            found[int(h.group(2))] = (h.start(), headers[i + 1].start() if i + 1 < len(headers) else len(data))
    return found


def hierarchy_slip(rng, data):
    """A Transform hierarchy that disagrees: a father that is the Transform itself, a loop of two or
    more fathers, a child listed by a father it does not name, a child its father does not list, or a
    null child."""
    transforms = transforms_of(data)
    fathers = {}
    for local, (start, end) in transforms.items():
        m = FATHER.search(data, start, end)
        if m:
            fathers[local] = m
    named = {local: int(m.group(1)[1:]) for local, m in fathers.items() if m.group(1) != b"null"}
    choice = rng.choice(["self", "loop", "extra-child", "dropped-child", "null-child"])
    if choice in ("self", "loop") and fathers:
        local = rng.choice(sorted(fathers))
        target = local
        if choice == "loop":
            # Up from a Transform to its root (or a few steps), then the last one's father made the first.
            chain = [local]
            while named.get(chain[-1]) in fathers and len(chain) < rng.randrange(2, 6):
                chain.append(named[chain[-1]])
            if len(chain) < 2:
                choice = "self"
            else:
                local, target = chain[-1], chain[0]
        m = fathers[local]
        return data[:m.start(1)] + b"@%d" % target + data[m.end(1):], "m_Father of Transform %d made @%d (%s)" % (
            local, target, choice)
    lists = []
    for local, (start, end) in transforms.items():
        m = CHILDREN.search(data, start, end)
        if m:
            lists.append((local, m))
    if not lists:
        return None
    local, m = rng.choice(lists)
    if choice == "null-child":
        inner = m.group(1).strip()
        listed = b"null" + (b", " + inner if inner else b"")
        return data[:m.start(1)] + listed + data[m.end(1):], "Transform %d lists null" % local
    items = [r for r in LOCAL_REF.finditer(m.group(1))]
    if choice == "dropped-child" and items:
        r = rng.choice(items)
        inner = m.group(1)
        kept = [x.group(0) for x in items if x.start() != r.start()]
        return data[:m.start(1)] + b", ".join(kept) + data[m.end(1):], "child %s dropped from Transform %d's list" % (
            r.group(0).decode(), local)
    others = sorted(t for t in transforms if named.get(t) != local and t != local)
    if not others:
        return None
    extra = b"@%d" % rng.choice(others)
    inner = m.group(1).strip()
    listed = extra + (b", " + inner if inner else b"")
    return data[:m.start(1)] + listed + data[m.end(1):], "Transform %d lists %s too" % (local, extra.decode())


def lines_of(data):
    return data.split(b"\n")


def mutate(rng, kind, data):
    """A copy of `data` with one slip of `kind` and how it was made, or None when the file gives
    the slip no place."""
    if kind == "flip":
        at = rng.randrange(len(data))
        if rng.random() < 0.5:
            new = data[at] ^ (1 << rng.randrange(8))
        else:
            new = PUNCTUATION[rng.randrange(len(PUNCTUATION))]
        return data[:at] + bytes([new]) + data[at + 1:], "byte %d 0x%02x -> 0x%02x" % (at, data[at], new)
    if kind == "truncate":
        at = rng.randrange(len(data))
        return data[:at], "cut at byte %d of %d" % (at, len(data))
    lines = lines_of(data)
    if kind in ("delete-line", "duplicate-line", "drop-field"):
        if kind == "drop-field":
            names = [i for i, line in enumerate(lines)
                     if any(re.match(rb"\s*" + n.encode() + rb"\s*=", line) for n in AGREEMENT_FIELDS)]
        else:
            names = [i for i, line in enumerate(lines) if line.strip()]
        if not names:
            return None
        i = rng.choice(names)
        if kind == "duplicate-line":
            lines.insert(i, lines[i])
        else:
            del lines[i]
        return b"\n".join(lines), "%s line %d" % (kind, i + 1)
    if kind == "wrong-type":
        headers = list(HEADER.finditer(data))
        values = list(VALUE.finditer(data))
        if headers and rng.random() < 0.5:
            h = rng.choice(headers)
            others = sorted({m.group(1) for m in headers} - {h.group(1)}) or [b"Transform"]
            other = rng.choice(others + [b"GameObject", b"MonoBehaviour", b"Camera", b"RectTransform"])
            return data[:h.start(1)] + other + data[h.end(1):], "record at byte %d made a %s" % (
                h.start(), other.decode())
        if not values:
            return None
        v = rng.choice(values)
        other = rng.choice([b"12", b"-3.5", b'"text"', b"@1", b"@2:5", b"true", b"null", b"[]", b"{}",
                            b'file "x"'])
        # Of a list or a group only the opening is replaced: the rest follows as garbage.
        return data[:v.start(1)] + other + data[v.end(1):], "value at byte %d made %s" % (
            v.start(1), other.decode())
    if kind == "wrong-id":
        headers = list(HEADER.finditer(data))
        refs = list(REF.finditer(data))
        ids = list(CLASS_ID.finditer(data))
        choice = rng.random()
        local_ids = [h.group(2) for h in headers] or [b"1"]
        new_id = rng.choice(local_ids + [b"0", b"9999", b"-1", b"4294967296", b"2147483648"])
        if headers and choice < 0.35:
            h = rng.choice(headers)
            return data[:h.start(2)] + new_id + data[h.end(2):], "record at byte %d given id %s" % (
                h.start(), new_id.decode())
        if refs and choice < 0.75:
            r = rng.choice(refs)
            text = b"@" + new_id if rng.random() < 0.8 else b"@%d:%s" % (rng.randrange(6), new_id)
            return data[:r.start()] + text + data[r.end():], "reference at byte %d made %s" % (
                r.start(), text.decode())
        if ids:
            m = rng.choice(ids)
            new = rng.choice([b"4", b"20", b"114", b"224", b"1", b"0", b"999", b"23", b"33"])
            return data[:m.start(1)] + new + data[m.end(1):], "class id at byte %d made %s" % (
                m.start(1), new.decode())
        return None
    if kind == "swap-refs":
        refs = list(REF.finditer(data))
        if len(refs) < 2:
            return None
        a, b = sorted(rng.sample(refs, 2), key=lambda m: m.start())
        if a.group(0) == b.group(0):
            return None
        out = data[:a.start()] + b.group(0) + data[a.end():b.start()] + a.group(0) + data[b.end():]
        return out, "references at bytes %d and %d swapped" % (a.start(), b.start())
    if kind == "misspell-external":
        externals = list(EXTERNAL.finditer(data))
        if not externals:
            return None
        e = rng.choice(externals)
        name = e.group(1)
        # Typos, a letter of another case, spaces around it and a name that leaves the folder.
        slips = [name + b".nosuch", name[:-1], name + b"s", name + b" ", b" " + name, b"../" + name,
                 b"./" + name]
        if len(name) > 2:
            at = rng.randrange(1, len(name) - 1)
            slips.append(name[:at] + name[at + 1:at + 2] + name[at:at + 1] + name[at + 2:])
        letters = [i for i in range(len(name)) if name[i:i + 1].isalpha()]
        if letters:
            at = rng.choice(letters)
            slips.append(name[:at] + name[at:at + 1].swapcase() + name[at + 1:])
        new = rng.choice([slip for slip in slips if slip != name] or [name + b".nosuch"])
        return data[:e.start(1)] + new + data[e.end(1):], "external %s made %s" % (name.decode(), new.decode())
    if kind == "transform-loop":
        return hierarchy_slip(rng, data)
    raise ValueError(kind)


def plan(rng, folders, count, kinds):
    """`count` mutants, made one at a time as they are asked for: (number, folder, file name, kind,
    bytes, how). A file that gives a kind no place gets a flipped byte, unless only some kinds are
    asked for: then the next file is tried."""
    sources = []
    for folder in folders:
        content = folder[0]
        for name in sorted(os.listdir(content)):
            if name.endswith(".records"):
                with open(os.path.join(content, name), "rb") as f:
                    sources.append((folder, name, f.read()))
    made_count = 0
    tries = 0
    while made_count < count:
        folder, name, data = sources[tries % len(sources)]
        kind = kinds[(tries // len(sources)) % len(kinds)]
        tries += 1
        made = mutate(rng, kind, data) if data else None
        if made is None or made[0] == data:
            if kinds is not KINDS:
                if tries > 50 * (count + len(sources)):
                    raise SystemExit("the seed folders give %s no place" % ", ".join(kinds))
                continue
            kind = "flip"
            made = mutate(rng, kind, data)
        yield (made_count, folder, name, kind, made[0], made[1])
        made_count += 1


def stage(work, number, folder, name, data):
    content, managed, files = folder
    root = os.path.join(work, "m%04d" % number)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "content"))
    os.makedirs(os.path.join(root, "Data"))
    for other in os.listdir(content):
        source = os.path.join(content, other)
        if other != name and os.path.isfile(source):
            shutil.copyfile(source, os.path.join(root, "content", other))
    with open(os.path.join(root, "content", name), "wb") as f:
        f.write(data)
    if managed:
        os.symlink(os.path.abspath(managed), os.path.join(root, "Data", "Managed"))
    return root


PLACED = re.compile(r"^error: .*\.records:[0-9]+: ")


def run(builder, work, timeout, ids, mutant):
    number, folder, name, kind, data, how = mutant
    root = stage(work, number, folder, name, data)
    command = [builder, os.path.join(root, "content"), os.path.join(root, "Data")]
    if folder[2]:
        command.append(folder[2])
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        status, output = done.returncode, done.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        status, output = None, ""
    problems = records_check.check_file(os.path.join(root, "content", name), ids)
    if status is None:
        outcome = "hang"
    elif status < 0 or status not in (0, 1, 2):
        outcome = "crash"
    elif status == 0:
        outcome = "accepted-broken" if problems else "accepted"
    elif status == 2:
        outcome = "usage"
    else:
        errors = [line for line in output.splitlines() if line.startswith("error: ")]
        if not errors or any(not PLACED.match(line) for line in errors):
            outcome = "unplaced-error"
        else:
            outcome = "refused" if problems else "refused-reader-silent"
    detail = ""
    if outcome in FAULTS or outcome == "usage":
        detail = "status %s; reader: %s; builder: %s" % (
            status, "; ".join("%d: %s" % p for p in problems[:3]) or "nothing",
            " | ".join(output.splitlines()[:3]))
    return number, folder[0], name, kind, how, outcome, detail, root


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--builder", required=True)
    parser.add_argument("--count", type=int, default=60)
    parser.add_argument("--random-seed", type=int, default=200)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--work")
    parser.add_argument("--keep", action="store_true", help="keep the faults' mutants in --work")
    parser.add_argument("--kinds", help="the kinds of slip, comma-separated (all when left out)")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args(argv[1:])
    folders = []
    for folder_entry in args.folders:
        parts = (folder_entry.split(",") + ["", ""])[:3]
        folders.append(tuple(parts))
    ids = records_check.component_class_ids()
    work = args.work or tempfile.mkdtemp(prefix="records-mutate-")
    os.makedirs(work, exist_ok=True)
    # A seed that does not build as it is, or that the reader calls broken, would make every
    # mutant of it a refusal that shows nothing.
    for index, folder in enumerate(folders):
        names = sorted(n for n in os.listdir(folder[0]) if n.endswith(".records"))
        with open(os.path.join(folder[0], names[0]), "rb") as f:
            first = f.read()
        number, _, _, _, _, outcome, _, root = run(args.builder, work, args.timeout, ids,
                                                    (9000 + index, folder, names[0], "seed", first, ""))
        shutil.rmtree(root, ignore_errors=True)
        if outcome != "accepted":
            print("seed %s does not build as it is (%s)" % (folder[0], outcome))
            return 2
    kinds = args.kinds.split(",") if args.kinds else KINDS
    unknown = sorted(set(kinds) - set(KINDS))
    if unknown:
        print("unknown kinds: %s (the kinds: %s)" % (", ".join(unknown), ", ".join(KINDS)))
        return 2
    mutants = plan(random.Random(args.random_seed), folders, args.count, kinds)
    counts = {}
    faults = []

    def take(result):
        number, content, name, kind, how, outcome, detail, root = result
        counts.setdefault(kind, {}).setdefault(outcome, 0)
        counts[kind][outcome] += 1
        if outcome in FAULTS or outcome == "usage":
            faults.append("m%04d %s/%s %s (%s): %s: %s" % (number, content, name, kind, how, outcome, detail))
        if not (args.keep and outcome in FAULTS):
            shutil.rmtree(root, ignore_errors=True)

    # Only the mutants being built are held (a game's records file is megabytes), taken in order.
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        running = collections.deque()
        for mutant in mutants:
            running.append(pool.submit(run, args.builder, work, args.timeout, ids, mutant))
            if len(running) >= 2 * args.jobs:
                take(running.popleft().result())
        while running:
            take(running.popleft().result())
    outcomes = ["accepted", "refused", "refused-reader-silent", "usage"] + FAULTS
    print("%-15s %s" % ("kind", " ".join("%9s" % o[:9] for o in outcomes)))
    for kind in KINDS:
        row = counts.get(kind, {})
        print("%-15s %s" % (kind, " ".join("%9d" % row.get(o, 0) for o in outcomes)))
    total = {o: sum(row.get(o, 0) for row in counts.values()) for o in outcomes}
    print("%-15s %s" % ("all %d" % args.count, " ".join("%9d" % total[o] for o in outcomes)))
    print("(refused-reader-silent: refused for what the reader cannot see, such as a field's type)")
    for fault in faults:
        print("FAULT " + fault)
    if not args.work and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
