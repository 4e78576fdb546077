#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a layer above its own.

The program is built in layers, each allowed to use only those below it:

    app          start-up: wires everything into the running program
    ui           view-models and QML views
    changes demo the queue and replay; the demo board's backend
    board        the board's queries, cache and rules
    github token_store   GitHub's API; the keyring
    state        what the program remembers
    shell        platform facilities (HTTP, files, links)
    model        the board's plain record types

Prints the include graph between layers (`--graph`) for the record.
"""
import collections
import pathlib
import re
import sys

RANK = {
    'model': 0,
    'shell': 1,
    'state': 2,
    'github': 3,
    'token_store': 3,
    'board': 4,
    'changes': 5,
    'demo': 5,
    'ui': 6,
    'app': 7,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith('--') else '.')
    src = root / 'src'
    edges = collections.Counter()
    faults = []
    for path in sorted(src.rglob('*')):
        if path.suffix not in ('.h', '.cpp'):
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in RANK:
            continue
        for target in INCLUDE.findall(path.read_text(encoding='utf-8')):
            if target == layer or target not in RANK:
                continue
            edges[(layer, target)] += 1
            if RANK[target] >= RANK[layer]:
                faults.append(f'{path.relative_to(root)}: {layer} includes {target}/')
    if '--graph' in sys.argv:
        for (a, b), n in sorted(edges.items(), key=lambda e: (-RANK[e[0][0]], e[0])):
            print(f'{a} -> {b}: {n}')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
