#!/usr/bin/env python3
"""A reader of content records of its own, kept apart from the content builder's, for checking the
builder against: it reads a NAME.records file as content/README.md describes the format and lists
what makes the file broken (syntax, references that name no record of the file or no external file,
an external file that is neither one of the folder's records nor the built-in resources, a local id
given twice, game objects and components that disagree, and Transforms and their fathers that
disagree or loop).

    records_check.py FILE.records...   prints "FILE:LINE: problem" lines; status 1 when any

What it cannot know (a class's fields and their types) it leaves to the builder."""

import os
import re
import sys

MAXIMUM_NESTING = 64
TRANSFORM_IDS = (4, 224)  # Transform, RectTransform


def component_class_ids():
    """The component classes' ids, from the table of content/README.md."""
    here = os.path.dirname(os.path.abspath(__file__))
    readme = os.path.join(here, "..", "..", "..", "content", "README.md")
    ids = {}
    with open(readme, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\| `(\w+)` \| (\d+) \|$", line.strip())
            if m:
                ids[m.group(1)] = int(m.group(2))
    return ids


class Broken(Exception):
    def __init__(self, line, message):
        super().__init__(message)
        self.line = line
        self.message = message


# ---------------------------------------------------------------------------------------------
# Tokens: (kind, text, line). Kinds: word, string, number, ref, and the punctuation itself.

NUMBER = re.compile(rb"-?(0[xX][0-9A-Fa-f]+|([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?)")
WORD = re.compile(rb"[A-Za-z_][A-Za-z0-9_]*")
REF = re.compile(rb"@([0-9]+)(:([0-9]+))?")
ESCAPES = {ord('"'): b'"', ord("\\"): b"\\", ord("n"): b"\n", ord("t"): b"\t", ord("r"): b"\r"}
HEX = b"0123456789abcdefABCDEF"


def tokenise(data):
    tokens = []
    i, line, n = 0, 1, len(data)
    while i < n:
        c = data[i]
        if c == ord("\n"):
            line += 1
            i += 1
        elif c in b" \t\r":
            i += 1
        elif c == ord("#"):
            while i < n and data[i] != ord("\n"):
                i += 1
        elif c in b"{}[]=,":
            tokens.append((chr(c), None, line))
            i += 1
        elif c == ord('"'):
            start = line
            i += 1
            out = bytearray()
            while True:
                if i >= n:
                    raise Broken(start, "string not closed")
                c = data[i]
                if c == ord('"'):
                    i += 1
                    break
                if c == ord("\n"):
                    raise Broken(line, "line break inside a string")
                if c == ord("\\"):
                    if i + 1 >= n:
                        raise Broken(line, "string not closed")
                    e = data[i + 1]
                    if e in ESCAPES:
                        out += ESCAPES[e]
                        i += 2
                    elif e == ord("x") and i + 3 < n and data[i + 2] in HEX and data[i + 3] in HEX:
                        out.append(int(data[i + 2:i + 4], 16))
                        i += 4
                    else:
                        raise Broken(line, "unknown escape in a string")
                else:
                    out.append(c)
                    i += 1
            tokens.append(("string", bytes(out), start))
        elif c == ord("@"):
            m = REF.match(data, i)
            if not m:
                raise Broken(line, "bad reference")
            tokens.append(("ref", (int(m.group(3) and m.group(1) or 0), int(m.group(3) or m.group(1))), line))
            i = m.end()
        elif c == ord("-") or c == ord(".") or ord("0") <= c <= ord("9"):
            m = NUMBER.match(data, i)
            if not m:
                raise Broken(line, "bad number")
            i = m.end()
            if i < n and (WORD.match(data, i) or data[i] in b".@\""):
                raise Broken(line, "bad number")
            tokens.append(("number", m.group(0), line))
        else:
            m = WORD.match(data, i)
            if not m:
                raise Broken(line, "unexpected character 0x%02x" % c)
            tokens.append(("word", m.group(0).decode(), line))
            i = m.end()
    tokens.append(("end", None, line))
    return tokens


# ---------------------------------------------------------------------------------------------
# Values: ("number", text) ("string", bytes) ("bool", b) ("null",) ("ref", (file, local))
# ("list", [values]) ("fields", {name: (line, value)}) ("file", path); each with its line.


class Parser:
    def __init__(self, tokens):
        self.tokens = tokens
        self.at = 0

    def peek(self):
        return self.tokens[self.at]

    def take(self, kind=None, what=None):
        token = self.tokens[self.at]
        if kind is not None and token[0] != kind:
            raise Broken(token[2], "expected %s" % (what or kind))
        self.at += 1
        return token

    def value(self, depth):
        if depth > MAXIMUM_NESTING:
            raise Broken(self.peek()[2], "nested too deep")
        kind, text, line = self.take()
        if kind == "number":
            return ("number", text, line)
        if kind == "string":
            joined = text
            while self.peek()[0] == "string":
                joined += self.take()[1]
            return ("string", joined, line)
        if kind == "ref":
            return ("ref", text, line)
        if kind == "word":
            if text == "true" or text == "false":
                return ("bool", text == "true", line)
            if text == "null":
                return ("null", None, line)
            if text == "file":
                path = self.take("string", "a path")[1]
                while self.peek()[0] == "string":
                    path += self.take()[1]
                return ("file", path, line)
            raise Broken(line, "unknown word %s" % text)
        if kind == "[":
            items = []
            while self.peek()[0] != "]":
                items.append(self.value(depth + 1))
                if self.peek()[0] == ",":
                    self.take()
                elif self.peek()[0] != "]":
                    raise Broken(self.peek()[2], "expected , or ]")
            self.take()
            return ("list", items, line)
        if kind == "{":
            return ("fields", self.fields(depth + 1), line)
        raise Broken(line, "expected a value")

    def fields(self, depth):
        """Fields up to and with the closing brace."""
        fields = {}
        while True:
            kind, text, line = self.take()
            if kind == "}":
                return fields
            if kind == ",":
                continue
            if kind == "word":
                name = text
            elif kind == "string":
                name = text.decode("utf-8", "replace")
            else:
                raise Broken(line, "expected a field name")
            self.take("=", "=")
            if name in fields:
                raise Broken(line, "field %s given twice" % name)
            fields[name] = (line, self.value(depth))

    def document(self):
        externals = []
        records = []
        while self.peek()[0] != "end":
            kind, text, line = self.take("word", "a class name or external")
            if text == "external" and self.peek()[0] == "string":
                externals.append((line, self.take()[1]))
                continue
            local = self.take("number", "a local id")
            if not re.fullmatch(rb"-?[0-9]+", local[1]) or not -2**31 <= int(local[1]) < 2**31:
                raise Broken(local[2], "bad local id")
            self.take("{", "{")
            records.append((text, int(local[1]), line, self.fields(1)))
        return externals, records


# ---------------------------------------------------------------------------------------------
# The file's own agreement.


def walk_refs(value):
    kind, payload, line = value
    if kind == "ref":
        yield payload, line
    elif kind == "list":
        for item in payload:
            yield from walk_refs(item)
    elif kind == "fields":
        for _, (_, item) in payload.items():
            yield from walk_refs(item)


def as_reference(value):
    """(file, local) of `@...`, null or a reference's own two fields { m_FileID, m_PathID }, which
    the builder also takes; None for another value."""
    kind, payload, _ = value
    if kind == "ref":
        return payload
    if kind == "null":
        return (0, 0)
    if kind == "fields" and set(payload) <= {"m_FileID", "m_PathID"}:
        parts = []
        for name in ("m_FileID", "m_PathID"):
            part = payload.get(name, (0, ("number", b"0", 0)))[1]
            if part[0] != "number" or not re.fullmatch(rb"-?[0-9]+", part[1]):
                return None
            parts.append(int(part[1]))
        return (parts[0], parts[1]) if parts[1] else (0, 0)
    return None


def check_agreement(externals, records, component_ids):
    problems = []
    by_id = {}
    for record in records:
        name, local, line, _ = record
        if local in by_id:
            problems.append((line, "local id %d given twice" % local))
        else:
            by_id[local] = record

    for name, local, line, fields in records:
        for _, (_, value) in fields.items():
            for (file, target), ref_line in walk_refs(value):
                if file == 0 and target != 0 and target not in by_id:
                    problems.append((ref_line, "@%d names no record of this file" % target))
                if file > len(externals):
                    problems.append((ref_line, "@%d:%d names no external file" % (file, target)))

    def local_target(value):
        reference = as_reference(value)
        if reference is not None and reference[0] == 0 and reference[1] != 0:
            return reference[1]
        return None

    listed_by = {}
    for name, local, line, fields in records:
        if name != "GameObject":
            continue
        if "m_Component" not in fields or fields["m_Component"][1][0] != "list" or not fields["m_Component"][1][1]:
            problems.append((line, "game object %d lists no components" % local))
            continue
        entries = fields["m_Component"][1][1]
        for index, entry in enumerate(entries):
            if entry[0] != "fields" or "first" not in entry[1] or "second" not in entry[1]:
                problems.append((entry[2], "component entry without first and second"))
                continue
            first = entry[1]["first"][1]
            target = local_target(entry[1]["second"][1])
            if target is None:
                if as_reference(entry[1]["second"][1]) in (None, (0, 0)):
                    problems.append((entry[2], "component entry names no record"))
                continue
            listed_by.setdefault(target, []).append((local, entry[2]))
            component = by_id.get(target)
            if component is None:
                continue
            cid = component_ids.get(component[0])
            if cid is None:
                problems.append((entry[2], "component entry names a %s" % component[0]))
                continue
            if first[0] != "number" or not re.fullmatch(rb"[0-9]+", first[1]) or int(first[1]) != cid:
                problems.append((entry[2], "component entry's class id is not %s's" % component[0]))
            if index == 0 and cid not in TRANSFORM_IDS:
                problems.append((entry[2], "first component is no Transform"))
            if index > 0 and cid in TRANSFORM_IDS:
                problems.append((entry[2], "a second Transform"))

    for name, local, line, fields in records:
        if name not in component_ids:
            continue
        owner = fields.get("m_GameObject")
        owner_id = local_target(owner[1]) if owner else None
        listers = listed_by.get(local, [])
        if len(listers) > 1:
            problems.append((line, "component %d listed %d times" % (local, len(listers))))
        if listers:
            if owner_id != listers[0][0]:
                problems.append((line, "component %d does not name the game object that lists it" % local))
        elif owner_id is not None:
            problems.append((line, "component %d names a game object that does not list it" % local))
        # One that no game object lists and that names none stands alone, as a skin does.
        if owner_id is not None and owner_id in by_id and by_id[owner_id][0] != "GameObject":
            problems.append((line, "component %d's m_GameObject is no game object" % local))
        if name == "MonoBehaviour":
            script = fields.get("m_Script")
            if script is None or (as_reference(script[1]) or (0, 1))[1] == 0:
                problems.append((line, "behaviour %d names no script" % local))
            else:
                target = local_target(script[1])
                if target in by_id and by_id[target][0] != "MonoScript":
                    problems.append((line, "behaviour %d's m_Script is no MonoScript" % local))
    return problems + check_hierarchy(records, by_id, local_target)


def check_hierarchy(records, by_id, local_target):
    """Transforms of this file and their fathers agree: a father lists each child that names it, once
    (and no null), a child names the father that lists it, and no chain of fathers comes back on itself."""
    problems = []
    transforms = {local: (line, fields) for name, local, line, fields in records
                  if name in ("Transform", "RectTransform") and by_id.get(local, (None,))[0] == name}
    father = {}
    for local, (line, fields) in transforms.items():
        if "m_Father" in fields:
            target = local_target(fields["m_Father"][1])
            if target in transforms:
                father[local] = target
    listed = {}
    for local, (line, fields) in transforms.items():
        children = fields.get("m_Children")
        if children is None or children[1][0] != "list":
            continue
        seen = set()
        for item in children[1][1]:
            if item[0] == "null":
                problems.append((item[2], "transform %d lists a null child" % local))
                continue
            child = local_target(item)
            if child not in transforms:
                continue
            if child in seen:
                problems.append((item[2], "transform %d lists %d twice" % (local, child)))
            seen.add(child)
            listed.setdefault(child, set()).add(local)
            if father.get(child) != local:
                problems.append((item[2], "transform %d lists %d, whose father it is not" % (local, child)))
    for local, up in father.items():
        if up != local and up not in listed.get(local, ()):
            problems.append((transforms[local][0], "transform %d is not listed by its father %d" % (local, up)))
    done = set()
    for start in transforms:
        walk, at = [], start
        while at in father and at not in done and at not in walk:
            walk.append(at)
            at = father[at]
        if at in walk:
            problems.append((transforms[at][0], "transform %d's fathers go round in a loop" % at))
        done.update(walk)
    return problems


BUILTIN_RESOURCES = "Library/velto default resources"


def check_file(path, component_ids):
    """The problems of one records file, as (line, message). An external file is one of the same
    folder's records or the built-in resources."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        externals, records = Parser(tokenise(data)).document()
    except Broken as broken:
        return [(broken.line, broken.message)]
    problems = []
    folder = os.path.dirname(os.path.abspath(path))
    for line, external in externals:
        name = external.decode("utf-8", "replace") if isinstance(external, bytes) else external
        if not name:
            return [(line, "empty external path")]
        parts = name.split("/")
        if name.startswith("/") or ".." in parts or "." in parts or "" in parts:
            problems.append((line, "external %s is no plain name inside the folder" % name))
        elif name.lower() != BUILTIN_RESOURCES.lower() and not os.path.isfile(os.path.join(folder, name + ".records")):
            problems.append((line, "external %s is no file of this folder's build" % name))
    return problems + check_agreement(externals, records, component_ids)


def main(argv):
    ids = component_class_ids()
    status = 0
    for path in argv[1:]:
        for line, message in check_file(path, ids):
            print("%s:%d: %s" % (path, line, message))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
