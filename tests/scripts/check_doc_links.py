#!/usr/bin/env python3
"""Every relative link of README.md and docs/*.md leads somewhere.

A link's file (a path relative to the page, or the page itself for a bare
#anchor) must exist, and its #anchor must be one a heading of that file
gets on GitHub: the heading's text without its markup, lower-cased, with
everything but letters, digits, spaces, hyphens and underscores dropped and
each space made a hyphen; a heading text met again gets -1, -2 and on.
Links with a scheme (https:, mailto:) are not followed. Code blocks and
code spans hold no links and no headings.

    check_doc_links.py --root DIR    check DIR's README.md and docs/*.md
    check_doc_links.py --self-test   show that a broken file and a broken
                                     anchor are caught, and good links pass
"""
import argparse
import glob
import os
import re
import sys
import tempfile
import unicodedata
import urllib.parse

FENCE = re.compile(r'^ {0,3}(`{3,}|~{3,})')
HEADING = re.compile(r'^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$')
# [text](target "title"): link text may hold one level of brackets.
LINK = re.compile(r'\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)')
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def prose_lines(text):
    """The page's lines with those of code blocks blanked (kept as empty
    lines, so that line numbers stay)."""
    out = []
    fence = None
    prev_blank_or_code = True
    for line in text.split('\n'):
        m = FENCE.match(line)
        if fence:
            out.append('')
            if m and m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence):
                fence = None
            continue
        if m:
            fence = m.group(1)
            out.append('')
            continue
        if line.startswith('    ') and prev_blank_or_code and line.strip():
            out.append('')  # an indented code block
            prev_blank_or_code = True
            continue
        prev_blank_or_code = not line.strip()
        out.append(line)
    return out


def without_code_spans(text):
    """Code spans replaced by their text with brackets and parentheses
    blanked, so that no link is found inside one and a link's text that
    holds one stays a link."""
    def blank(m):
        return re.sub(r'[\[\]()]', ' ', m.group(2))
    return re.sub(r'(`+)(.+?)\1', lambda m: blank(m), text, flags=re.S)


def slug(heading):
    text = re.sub(r'!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\([^)]*\)', r'\1', heading)
    text = re.sub(r'(`+)(.+?)\1', r'\2', text)
    text = re.sub(r'<[^>]+>', '', text)
    text = text.strip().lower()
    kept = ''.join(c for c in text
                   if c.isalnum() or c in ' -_' or unicodedata.category(c).startswith('M'))
    return kept.replace(' ', '-')


def anchors(path):
    found = set()
    seen = {}
    with open(path, encoding='utf-8') as f:
        lines = prose_lines(f.read())
    for line in lines:
        m = HEADING.match(line)
        if not m:
            continue
        base = slug(m.group(2) or '')
        n = seen.get(base, 0)
        seen[base] = n + 1
        found.add(base if n == 0 else '%s-%d' % (base, n))
    return found


def pages(root):
    out = []
    readme = os.path.join(root, 'README.md')
    if os.path.isfile(readme):
        out.append(readme)
    out.extend(sorted(glob.glob(os.path.join(root, 'docs', '*.md'))))
    return out


def check(root):
    """Returns (number of links checked, list of problems)."""
    problems = []
    count = 0
    cache = {}
    for page in pages(root):
        with open(page, encoding='utf-8') as f:
            lines = prose_lines(f.read())
        text = without_code_spans('\n'.join(lines))
        rel_page = os.path.relpath(page, root)
        for m in LINK.finditer(text):
            target = m.group(2)
            if not target or SCHEME.match(target) or target.startswith('//'):
                continue
            count += 1
            line_no = text.count('\n', 0, m.start()) + 1
            where = '%s:%d: %s' % (rel_page, line_no, target)
            path, _, anchor = target.partition('#')
            path = urllib.parse.unquote(path)
            dest = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not os.path.exists(dest):
                problems.append('%s: no such file %s' % (where, os.path.relpath(dest, root)))
                continue
            if not anchor:
                continue
            if not dest.endswith('.md') or not os.path.isfile(dest):
                problems.append('%s: an anchor into %s, which has no headings'
                                % (where, os.path.relpath(dest, root)))
                continue
            if dest not in cache:
                cache[dest] = anchors(dest)
            if urllib.parse.unquote(anchor).lower() not in cache[dest]:
                problems.append('%s: no heading of %s has the anchor #%s'
                                % (where, os.path.relpath(dest, root), anchor))
    return count, problems


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.mkdir(os.path.join(root, 'docs'))
        def write(name, text):
            with open(os.path.join(root, name), 'w', encoding='utf-8') as f:
                f.write(text)
        write('docs/a.md', '# A page\n\n## The image and rom.cfg\n\n### `--smoke N`\n\n'
                           '## Twice\n\n## Twice\n\n## The stop\'s second\n\n'
                           '```\n# not a heading\n```\n\n'
                           'Back to [the top](../README.md#tovrik).\n')
        good = ('# Tovrik\n\n## Keys\n\n'
                'See [a](docs/a.md), [b](docs/a.md#the-image-and-romcfg),\n'
                '[`--smoke N`](docs/a.md#--smoke-n), [again](docs/a.md#twice-1),\n'
                '[the\nsecond](docs/a.md#the-stops-second), [here](#keys),\n'
                '[`[Tag] Loaded`](#keys), [web](https://example.org/x#y).\n'
                'Code is no link: `[x](nowhere.md)` and\n\n    [y](nowhere.md)\n')
        cases = [
            ('good links', good, 0),
            ('a file that is not there', good + '[z](docs/b.md)\n', 1),
            ('an anchor no heading has', good + '[z](docs/a.md#twice-2)\n', 1),
            ('an anchor of the page itself', good + '[z](#nowhere)\n', 1),
            ('a heading inside a code block', good + '[z](docs/a.md#not-a-heading)\n', 1),
            ('an anchor into a file without headings', good + '[z](docs/a.md#a-page)\n[w](docs#x)\n', 1),
        ]
        for name, readme, want in cases:
            write('README.md', readme)
            count, problems = check(root)
            if len(problems) != want:
                failures.append('%s: %d problems, wanted %d: %s' % (name, len(problems), want, problems))
            elif name == 'good links' and count != 8:
                failures.append('good links: %d links checked, wanted 8' % count)
    for f in failures:
        print('FAILED:', f)
    print('self-test %s' % ('failed' if failures else 'passed'))
    return 1 if failures else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', help='the source tree')
    ap.add_argument('--self-test', action='store_true')
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    if not args.root:
        ap.error('--root is needed')
    count, problems = check(args.root)
    for p in problems:
        print(p)
    n_pages = len(pages(args.root))
    if problems:
        print('%d of %d links in %d pages lead nowhere' % (len(problems), count, n_pages))
        return 1
    print('%d links in %d pages lead to files and headings that exist' % (count, n_pages))
    return 0


if __name__ == '__main__':
    sys.exit(main())
