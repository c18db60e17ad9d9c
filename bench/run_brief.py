#!/usr/bin/env python3
"""Runs every benchmark once, briefly, so that one that cannot run fails.

  run_brief.py BUILD_DIR [NAME_REGEX]

Each benchmark binary under BUILD_DIR/bench (those whose name matches NAME_REGEX, all by default)
runs the first instance of each of its benchmarks (the first size it registers, its smallest), at
the shortest minimum time, with VELTO_BENCH_BRIEF=1 in its environment (the benchmarks whose one
iteration is long take their smallest work then). A binary that exits with another status than 0,
or that reports a benchmark that could not run, fails the whole run; the figures are not judged.
"""
import argparse
import os
import re
import subprocess
import sys
import time

# A name's parts after the benchmark's own: an argument ("/64", "/level:2") or a setting
# ("/iterations:5", "/real_time").
ARGUMENT = re.compile(r'^(-?\d+|[A-Za-z_]\w*:[-\w.]+|real_time|manual_time|process_time)$')


def family(name):
    parts = name.split('/')
    kept = []
    for part in parts:
        if kept and ARGUMENT.match(part):
            break
        kept.append(part)
    return '/'.join(kept)


def first_of_each(names):
    seen, first = set(), []
    for name in names:
        if family(name) not in seen:
            seen.add(family(name))
            first.append(name)
    return first


def binaries(build, pattern):
    found = []
    for root, _, files in os.walk(os.path.join(build, 'bench')):
        for name in files:
            path = os.path.join(root, name)
            if name.startswith('bench_') and os.access(path, os.X_OK) and re.search(pattern, name) and \
                    os.path.isfile(path) and '.' not in name:
                found.append(path)
    return sorted(found)


def main(argv):
    parser = argparse.ArgumentParser(prog='run_brief.py', description=__doc__.split('\n')[0])
    parser.add_argument('build_dir', metavar='BUILD_DIR', help='the build folder, whose bench folder holds the benchmarks')
    parser.add_argument('pattern', metavar='NAME_REGEX', nargs='?', default='',
                        help='only the binaries whose name matches it (all by default)')
    given = parser.parse_args(argv[1:])
    build = os.path.abspath(given.build_dir)
    found = binaries(build, given.pattern)
    if not found:
        sys.exit('no benchmark binary under %s/bench: build the target benchmarks first' % build)
    env = dict(os.environ, VELTO_BENCH_BRIEF='1')
    faults, start = [], time.time()
    for binary in found:
        listed = subprocess.run([binary, '--benchmark_list_tests=true'], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, universal_newlines=True, errors='replace', env=env)
        names = [line.strip() for line in listed.stdout.splitlines() if line.strip()]
        if listed.returncode != 0 or not names:
            faults.append('%s lists no benchmark (status %d):\n%s' % (binary, listed.returncode, listed.stdout))
            continue
        chosen = first_of_each(names)
        chosen_filter = '^(%s)$' % '|'.join(re.escape(name) for name in chosen)
        began = time.time()
        run = subprocess.run([binary, '--benchmark_filter=' + chosen_filter, '--benchmark_min_time=0.001',
                              '--benchmark_repetitions=1'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             universal_newlines=True, errors='replace', env=env)
        print('%s: %d of %d benchmarks, status %d, %.1f s' %
              (os.path.relpath(binary, build), len(chosen), len(names), run.returncode, time.time() - began))
        sys.stdout.flush()
        if run.returncode != 0:
            faults.append('%s ended with status %d:\n%s' %
                          (binary, run.returncode, '\n'.join(run.stdout.splitlines()[-40:])))
    print('%d benchmark binaries in %.0f s' % (len(found), time.time() - start))
    if faults:
        sys.exit('\n\n'.join(faults))


if __name__ == '__main__':
    main(sys.argv)
