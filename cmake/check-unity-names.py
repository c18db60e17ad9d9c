#!/usr/bin/env python3
"""The test binaries compile their sources several to a unit (cmake/Velto.cmake). In one unit a file
sees the file-local helpers of the files before it, and may call one of them in place of its own or of
a header's without a word from the compiler. This check reads each unit the build made and names
every file that uses a name an earlier file of its unit defines at file level; such a file belongs
in VELTO_TEST_UNITS_OF_THEIR_OWN.

usage: check-unity-names.py BUILD_DIR SOURCE_DIR
"""
import json
import os
import re
import sys

DEFINITION = re.compile(r'^(?:static\s+|inline\s+|constexpr\s+|const\s+)*(?:[\w:<>,*&]+\s+)+[*&]*(\w+)\s*[(=\[;{]')
TYPE = re.compile(r'^(?:class|struct|using|enum(?:\s+class)?)\s+(\w+)')
NAMESPACE = re.compile(r'\bnamespace\s+(\w+)')
# A name used qualified (ns::Name) or as a member (a.Name, a->Name) is not the earlier file's.
IDENTIFIER = re.compile(r'(?<!::)(?<!\.)(?<!->)\b[A-Za-z_]\w*\b')
NOT_NAMES = {'TEST', 'TEST_F', 'TEST_P', 'INSTANTIATE_TEST_SUITE_P', 'main', 'operator', 'return', 'void'}


def file_level_names(text):
    names = set()
    for line in text.splitlines():
        if line.startswith(('namespace', 'using namespace', 'TEST', 'INSTANTIATE', '#', '}')):
            continue
        match = DEFINITION.match(line) or TYPE.match(line)
        if match and match.group(1) not in NOT_NAMES:
            names.add(match.group(1))
    return names


def namespaces(source_dir):
    found = set()
    for folder in ('Runtime', 'Host', 'tests', 'bindings', 'Classes'):
        for root, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in files:
                if name.endswith(('.h', '.cpp')):
                    with open(os.path.join(root, name), errors='replace') as f:
                        found.update(NAMESPACE.findall(f.read()))
    return found


def main():
    build_dir, source_dir = sys.argv[1:3]
    # The units the build compiles now (a folder may keep units of an earlier configuration).
    with open(os.path.join(build_dir, 'compile_commands.json')) as f:
        units = sorted({entry['file'] for entry in json.load(f)
                        if re.search(r'/tests/.*/Unity/unity_\w+\.cxx$', entry['file'])})
    if not units:
        print('no test units in %s (VELTO_UNITY_TESTS off?)' % build_dir)
        return 0
    skipped = namespaces(source_dir)
    faults = []
    for unit in units:
        with open(unit) as f:
            files = re.findall(r'#include "([^"]+)"', f.read())
        defined, used = {}, {}
        for path in files:
            with open(path, errors='replace') as f:
                text = f.read()
            defined[path] = file_level_names(text) - skipped
            used[path] = set(IDENTIFIER.findall(text))
        for i, later in enumerate(files):
            for earlier in files[:i]:
                shared = sorted(defined[earlier] & used[later])
                if shared:
                    faults.append('%s uses %s, which %s defines in the same unit' %
                                  (os.path.relpath(later, source_dir), ', '.join(shared),
                                   os.path.relpath(earlier, source_dir)))
    for fault in faults:
        print(fault)
    if faults:
        print('%d file(s) to put in VELTO_TEST_UNITS_OF_THEIR_OWN (cmake/Velto.cmake)' % len(faults))
        return 1
    print('%d test units: no file uses a name an earlier file of its unit defines' % len(units))
    return 0


if __name__ == '__main__':
    sys.exit(main())
