#!/usr/bin/env python3
"""Strict JSON references for the kit's codec, from python's own json module.

  json_reference.py cases FILE            writes the documents, one base64 line each:
                                          "good <text>" or "bad <text>"
  json_reference.py check CASES RESULTS   compares the kit's output (one line per case:
                                          base64 of what it wrote, or "FAIL") with json
"""
import base64
import json
import math
import random
import sys

GOOD = [
    '"\\u00e9\\u0041"', '"\\ud83d\\ude00"', '"\\u2028\\u0000\\u001f"', '"a\\/b"',
    '[1e5, 1E-5, 1.5e+3, -2.25E-2, 0.0, -0.0, -0, 1000.0, 123456789.125]',
    '[9223372036854775807, -9223372036854775808, 0, -1]',
    '{"a": {"b": [true, false, null, {"c": "\\t\\n\\r\\b\\f"}]}}',
    '[' * 200 + ']' * 200, '{"k":' * 100 + '1' + '}' * 100,
    '[1.7976931348623157e308, 5e-324, 0.1, 1e22, 1e21, 1e-7]',
    # 17-digit texts that a parse which is not correctly rounded reads one unit off
    '[5.383195890027823e-229, 1.803288043195941e-58, -7.345105307739415e-298, 2.849690868983497e-211,'
    ' -5.926727904415072e+200, 2.2250738585072012e-308, 2.4703282292062328e-324, 2.4703282292062327e-324]',
    '""', '{}', '[]', '"\u00e9 raw \u4e2d"',
]

# Each one is refused by json: the kit must refuse it too.
BAD = [
    '[1-]', '[1e5-]', '[5+]', '[01]', '[1.]', '[-]', '[1e]', '[1.e5]', '[--1]', '[1.5.2]',
    '[1e5e5]', '[-01]', '[1E+]', '[0-1]', '[2.5-3]', '["a"', '{"a" 1}'
]


def random_string(rng):
    out = []
    for _ in range(rng.randrange(0, 8)):
        kind = rng.randrange(5)
        if kind == 0:
            out.append(chr(rng.randrange(0, 0x20)))
        elif kind == 1:
            out.append(chr(rng.randrange(0x20, 0x7f)))
        elif kind == 2:
            out.append(chr(rng.choice([rng.randrange(0x80, 0xd800), rng.randrange(0xe000, 0x10000)])))
        elif kind == 3:
            out.append(chr(rng.randrange(0x10000, 0x110000)))
        else:
            out.append(rng.choice('"\\/\b\f\n\r\t\x7f'))
    return ''.join(out)


def random_float(rng):
    kind = rng.randrange(6)
    if kind == 0:
        return rng.choice([0.0, -0.0, 1.0, -1.0, 1000.0, 1e20, -1e-20])
    if kind == 1:
        return float(rng.randrange(-10**6, 10**6))
    if kind == 2:
        return rng.uniform(-1, 1)
    while True:
        value = rng.uniform(-1, 1) * 10 ** rng.randrange(-300, 300)
        if math.isfinite(value):
            return value


def random_value(rng, depth):
    kind = rng.randrange(8 if depth < 6 else 6)
    if kind == 0:
        return rng.randrange(-2**63, 2**63)
    if kind == 1:
        return random_float(rng)
    if kind == 2:
        return random_string(rng)
    if kind == 3:
        return rng.choice([True, False])
    if kind == 4:
        return None
    if kind == 5:
        return rng.randrange(-100, 100)
    if kind == 6:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(0, 5))]
    return {random_string(rng): random_value(rng, depth + 1) for _ in range(rng.randrange(0, 5))}


def tagged(value):
    """The value with its kinds made visible: 1 and 1.0, 0.0 and -0.0 differ."""
    if isinstance(value, bool) or value is None:
        return value
    if isinstance(value, int):
        return ('int', value)
    if isinstance(value, float):
        return ('float', repr(value))
    if isinstance(value, list):
        return [tagged(v) for v in value]
    if isinstance(value, dict):
        return {k: tagged(v) for k, v in value.items()}
    return value


def write_cases(path):
    rng = random.Random(159)
    documents = [('good', text) for text in GOOD]
    for i in range(300):
        documents.append(('good', json.dumps(random_value(rng, 0), ensure_ascii=bool(i % 2))))
    for text in BAD:
        try:
            json.loads(text)
            raise SystemExit('json reads a bad case: ' + text)
        except ValueError:
            pass
        documents.append(('bad', text))
    with open(path, 'w') as out:
        for kind, text in documents:
            out.write(kind + ' ' + base64.b64encode(text.encode('utf-8', 'surrogatepass')).decode() + '\n')


def check(cases_path, results_path):
    cases = [line.split() for line in open(cases_path)]
    results = [line.strip() for line in open(results_path)]
    if len(cases) != len(results):
        print('%d cases but %d results' % (len(cases), len(results)))
        return
    for (kind, encoded), result in zip(cases, results):
        text = base64.b64decode(encoded).decode('utf-8')
        if kind == 'bad':
            if result != 'FAIL':
                print('bad case read: %r' % text)
            continue
        if result == 'FAIL':
            print('good case refused: %r' % text[:200])
            continue
        written = base64.b64decode(result).decode('utf-8')
        try:
            again = json.loads(written)
        except ValueError as error:
            print('kit wrote what json refuses (%s): %r' % (error, written[:200]))
            continue
        if tagged(again) != tagged(json.loads(text)):
            print('kit changed the value: %r -> %r' % (text[:200], written[:200]))
    print('checked %d' % len(cases))


if __name__ == '__main__':
    if sys.argv[1] == 'cases':
        write_cases(sys.argv[2])
    else:
        check(sys.argv[2], sys.argv[3])
