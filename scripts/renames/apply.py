#!/usr/bin/env python3
"""Renames names of the windows, their forms and controls, the upload engine
and the program's start, from tables, so the same renames can be applied
again to another tree (a branch to merge, a rebase) with the same result.

Tables (beside this script):
  files.tsv    old path <TAB> new path            moved with `git mv` first
  windows.tsv  old <TAB> new [<TAB> where [<TAB> before]]
               old, new  whole words (identifiers, object names)
               where     comma-separated path globs the row applies to
                         (fnmatch, `*` crosses folders; `!glob` leaves a path
                         out); empty or `*`: every file
               before    a regular expression the text just before the word
                         must end with (for a word that means two things in
                         one file); empty: any
  keep.txt     texts that stay exactly as they are wherever they occur
               (stored or published names that contain a renamed word)

Files: the tracked files under src/, tests/, bench/, resources/forms/ (C++,
forms, CMake, scripts) and every CMakeLists.txt and *.cmake.

A word takes the first row (in table order) whose `where` matches the file
and whose `before` matches; all rows are applied in one pass, so a row never
sees another row's output. Running the script twice changes nothing the
second time: no new name is also an old name where both rows apply
(--check verifies this, and that no two rows without `before` compete for
one word in one file).

  apply.py [--root DIR] [--dry-run] [--check] [--verbose]
"""

import argparse
import fnmatch
import os
import re
import subprocess
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
TEXT_SUFFIXES = ('.h', '.cpp', '.ui', '.cmake', '.js', '.py', '.sh')
TREES = ('src/', 'tests/', 'bench/', 'resources/forms/')
LEFT_OUT = ('tests/data/', 'tests/fuzz/corpus/', 'tests/fuzz/regressions/', 'tests/e2e/node_modules/')


class Row:
    def __init__(self, line_no, old, new, where, before):
        self.line_no = line_no
        self.old = old
        self.new = new
        globs = [g.strip() for g in where.split(',') if g.strip()] if where and where.strip() != '*' else []
        self.include = [g for g in globs if not g.startswith('!')]
        self.exclude = [g[1:] for g in globs if g.startswith('!')]
        self.before_text = before
        self.before = re.compile('(?:' + before + r')\Z') if before else None

    def applies_to(self, path):
        if any(fnmatch.fnmatchcase(path, g) for g in self.exclude):
            return False
        return not self.include or any(fnmatch.fnmatchcase(path, g) for g in self.include)

    def __repr__(self):
        return 'windows.tsv:%d %s -> %s' % (self.line_no, self.old, self.new)


def read_rows(path):
    rows = []
    word = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            cols = line.split('\t')
            if len(cols) < 2 or len(cols) > 4:
                sys.exit('%s:%d: expected 2 to 4 columns' % (path, n))
            cols += [''] * (4 - len(cols))
            old, new = cols[0].strip(), cols[1].strip()
            if not word.match(old) or not word.match(new):
                sys.exit('%s:%d: old and new must be single words' % (path, n))
            rows.append(Row(n, old, new, cols[2], cols[3]))
    return rows


def read_pairs(path):
    pairs = []
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            cols = line.split('\t')
            if len(cols) != 2:
                sys.exit('%s:%d: expected old path <TAB> new path' % (path, n))
            pairs.append((cols[0].strip(), cols[1].strip()))
    return pairs


def read_keep(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n') for line in f if line.strip() and not line.startswith('#')]


def git(root, *args):
    return subprocess.run(['git', '-C', root] + list(args), check=True, capture_output=True, text=True).stdout


def scanned_files(root):
    out = []
    for path in git(root, 'ls-files', '-z').split('\0'):
        if not path or path.startswith(LEFT_OUT) or not os.path.isfile(os.path.join(root, path)):
            continue
        base = os.path.basename(path)
        if base == 'CMakeLists.txt' or path.endswith('.cmake'):
            out.append(path)
        elif path.startswith(TREES) and path.endswith(TEXT_SUFFIXES):
            out.append(path)
    return out


def move_files(root, pairs, dry_run, log):
    tracked = set(git(root, 'ls-files', '-z').split('\0'))
    for old, new in pairs:
        if old in tracked and not os.path.exists(os.path.join(root, new)):
            log('git mv %s %s' % (old, new))
            if not dry_run:
                os.makedirs(os.path.dirname(os.path.join(root, new)), exist_ok=True)
                git(root, 'mv', old, new)


def rewrite_paths(path, text, pairs):
    """The references to moved files: includes, the generated form headers
    (ui_<form>.h), and the source and form lists of the CMake files."""
    here = os.path.dirname(path)
    cmake = path.endswith('.cmake') or os.path.basename(path) == 'CMakeLists.txt'
    for old, new in pairs:
        old_dir, old_base = os.path.split(old)
        new_dir, new_base = os.path.split(new)
        old_stem, ext = os.path.splitext(old_base)
        new_stem = os.path.splitext(new_base)[0]
        if ext == '.ui':
            text = re.sub(r'(?<![\w.])ui_' + re.escape(old_stem) + r'\.h(?![\w])', 'ui_' + new_stem + '.h', text)
            if cmake:
                text = re.sub(r'\}/' + re.escape(old_base) + r'(?![\w.])', '}/' + new_base, text)
        pattern = re.compile(r'(?<![\w./$-])((?:[\w.-]+/)*)' + re.escape(old_base) + r'(?![\w.])')

        def swap(m):
            prefix = m.group(1)
            if prefix:
                dirs = prefix.rstrip('/').split('/')
                known = old_dir.split('/')
                if known[-len(dirs):] == dirs:
                    return prefix + new_base
                return m.group(0)
            # A bare file name is a reference only from its own folder.
            if here in (old_dir, new_dir):
                return new_base
            return m.group(0)

        text = pattern.sub(swap, text)
    return text


def protected_spans(text, keep):
    spans = []
    for k in keep:
        start = text.find(k)
        while start >= 0:
            spans.append((start, start + len(k)))
            start = text.find(k, start + 1)
    return spans


def rewrite_words(path, text, rows, keep, counts):
    live = [r for r in rows if r.applies_to(path)]
    if not live:
        return text
    by_word = defaultdict(list)
    for r in live:
        by_word[r.old].append(r)
    spans = protected_spans(text, keep)
    pattern = re.compile(r'\b(' + '|'.join(re.escape(w) for w in sorted(by_word, key=len, reverse=True)) + r')\b')

    def swap(m):
        if any(a <= m.start() < b for a, b in spans):
            return m.group(0)
        head = text[max(0, m.start() - 200):m.start()]
        for r in by_word[m.group(1)]:
            if r.before is None or r.before.search(head):
                counts[r] += 1
                return r.new
        return m.group(0)

    return pattern.sub(swap, text)


def check(root, rows, files):
    problems = []
    olds = defaultdict(list)
    for r in rows:
        olds[r.old].append(r)
    for path in files:
        live = [r for r in rows if r.applies_to(path)]
        live_old = {r.old for r in live}
        seen = defaultdict(list)
        for r in live:
            if r.before is None:
                seen[r.old].append(r)
            if r.new in live_old:
                problems.append('%s: %r makes %s, which another row renames again' % (path, r, r.new))
        for word, rs in seen.items():
            if len(rs) > 1:
                problems.append('%s: %s has rows %s without `before`' % (path, word, ', '.join(str(r.line_no) for r in rs)))
    return sorted(set(problems))


def leftovers(root, rows, files, keep):
    """Old words still anywhere in the files (for review): in a file no row
    of the word applies to, or where no row's `before` matched."""
    out = []
    for path in files:
        with open(os.path.join(root, path), encoding='utf-8', errors='surrogateescape', newline='') as f:
            text = f.read()
        spans = protected_spans(text, keep)
        words = {r.old for r in rows}
        pattern = re.compile(r'\b(' + '|'.join(re.escape(w) for w in sorted(words, key=len, reverse=True)) + r')\b')
        for m in pattern.finditer(text):
            if any(a <= m.start() < b for a, b in spans):
                continue
            line = text.count('\n', 0, m.start()) + 1
            out.append('%s:%d: %s' % (path, line, m.group(1)))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', default=os.path.normpath(os.path.join(HERE, '..', '..')))
    ap.add_argument('--dry-run', action='store_true', help='say what would change, change nothing')
    ap.add_argument('--check', action='store_true', help='check the tables and list old words left behind')
    ap.add_argument('--verbose', action='store_true')
    args = ap.parse_args()
    root = os.path.abspath(args.root)
    rows = read_rows(os.path.join(HERE, 'windows.tsv'))
    pairs = read_pairs(os.path.join(HERE, 'files.tsv'))
    keep = read_keep(os.path.join(HERE, 'keep.txt'))
    log = print if (args.verbose or args.dry_run) else (lambda *_: None)

    if args.check:
        files = scanned_files(root)
        problems = check(root, rows, files)
        for p in problems:
            print('table:', p)
        for line in leftovers(root, rows, files, keep):
            print('left:', line)
        return 1 if problems else 0

    move_files(root, pairs, args.dry_run, log)
    files = scanned_files(root)
    if args.dry_run:
        # Paths as they will be after the moves.
        moved = dict(pairs)
        files = sorted({moved.get(p, p) for p in files})
    counts = defaultdict(int)
    changed = 0
    for path in files:
        full = os.path.join(root, path)
        if args.dry_run and not os.path.exists(full):
            full = os.path.join(root, {n: o for o, n in pairs}.get(path, path))
        with open(full, encoding='utf-8', errors='surrogateescape', newline='') as f:
            before = f.read()
        after = rewrite_words(path, rewrite_paths(path, before, pairs), rows, keep, counts)
        if after != before:
            changed += 1
            log('rewrote %s' % path)
            if not args.dry_run:
                with open(full, 'w', encoding='utf-8', errors='surrogateescape', newline='') as f:
                    f.write(after)
    unused = [r for r in rows if counts[r] == 0]
    log('%d files rewritten; %d rows used, %d unused' % (changed, len(rows) - len(unused), len(unused)))
    if args.verbose:
        for r in unused:
            print('unused:', r)
    return 0


if __name__ == '__main__':
    sys.exit(main())
