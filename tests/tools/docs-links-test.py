#!/usr/bin/env python3
"""Every relative link and picture in README.md and docs/*.md resolves.

    docs-links-test.py SOURCE_DIR     checks the pages of the source tree
    docs-links-test.py --self-check   checks the checker on pages it writes

A link's target must be a file or folder inside the source tree; a `#anchor`
must name a heading of the page it points to, made into an anchor as the
repository's web view makes it (lower case, punctuation dropped, spaces as
hyphens, "-1", "-2" ... for repeated headings). Links to other sites, and
text in code spans and code blocks, are not checked.
"""
import os
import re
import signal
import sys
import tempfile
import urllib.parse

FENCE = re.compile(r'^[ \t]*(```|~~~)[^\n]*$', re.MULTILINE)
# A code span ends within its paragraph; it may cross a line break.
CODE_SPAN = re.compile(r'(`+)((?:(?!\n[ \t]*\n).)+?)(?<!`)\1(?!`)', re.DOTALL)
# [text](target) and ![alt](target) with no brackets in the text: a link
# around a picture is found once the picture is blanked.
INLINE_LINK = re.compile(r'!?\[[^\[\]]*\]\([ \t\n]*(<[^>\n]*>|[^()\s]*(?:\([^()\s]*\)[^()\s]*)*)(?:\s+(?:"[^"]*"|\'[^\']*\'|\([^)]*\)))?[ \t\n]*\)')
REFERENCE_DEF = re.compile(r'^[ ]{0,3}\[[^\]\n]+\]:[ \t]*(<[^>\n]*>|\S+)', re.MULTILINE)
HTML_LINK = re.compile(r'<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*(?:"([^"]*)"|\'([^\']*)\')', re.IGNORECASE)
HEADING = re.compile(r'^\s{0,3}(#{1,6})\s+(.*?)(?:\s+#+)?\s*$')


def blank(text, start, end):
    """The text with [start, end) turned to spaces, its line breaks kept."""
    return text[:start] + re.sub(r'[^\n]', ' ', text[start:end]) + text[end:]


def without_code(text):
    """The page with its code blocks and code spans blanked; every other
    character stays where it was, so an offset names the same place in both."""
    out = text
    fences = [m for m in FENCE.finditer(text)]
    for i in range(0, len(fences), 2):
        end = fences[i + 1].end() if i + 1 < len(fences) else len(text)
        out = blank(out, fences[i].start(), end)
    for m in list(CODE_SPAN.finditer(out)):
        out = blank(out, m.start(), m.end())
    return out


def anchor_of(heading):
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)  # a link reads as its text
    text = re.sub(r'<[^>]+>', '', text).strip().lower()
    text = ''.join(c for c in text if c.isalnum() or c in ' -_')
    return text.replace(' ', '-')


def anchors(path):
    seen = {}
    result = set()
    with open(path, encoding='utf-8') as f:
        text = f.read()
    # The masked page has the same lines; a heading is read as written, its
    # code spans included.
    for masked, line in zip(without_code(text).split('\n'), text.split('\n')):
        if not HEADING.match(masked):
            continue
        base = anchor_of(HEADING.match(line).group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        result.add(base if count == 0 else '%s-%d' % (base, count))
    return result


def targets(text):
    """(line number, target as written) for each link, picture and link
    definition of the page outside code."""
    masked = without_code(text)
    line_of = lambda offset: text.count('\n', 0, offset) + 1
    found = []
    while True:
        matches = list(INLINE_LINK.finditer(masked))
        if not matches:
            break
        for m in matches:
            found.append((m.start(), text[m.start(1):m.end(1)]))
            # Blanked with letters, so a link around it reads as one with text.
            masked = masked[:m.start()] + re.sub(r'[^\n]', 'x', masked[m.start():m.end()]) + masked[m.end():]
    for m in REFERENCE_DEF.finditer(masked):
        found.append((m.start(), text[m.start(1):m.end(1)]))
    for m in HTML_LINK.finditer(masked):
        group = 1 if m.group(1) is not None else 2
        found.append((m.start(), text[m.start(group):m.end(group)]))
    return [(line_of(offset), target) for offset, target in sorted(found)]


def check_page(root, page, anchor_cache):
    """Returns the page's broken links as lines to print."""
    faults = []
    with open(page, encoding='utf-8') as f:
        text = f.read()
    shown = os.path.relpath(page, root)
    for number, target in targets(text):
        target = target.strip()
        if target.startswith('<') and target.endswith('>'):
            target = target[1:-1]
        if not target:
            faults.append('%s:%d: an empty link' % (shown, number))
            continue
        if re.match(r'^[A-Za-z][A-Za-z0-9+.-]*:', target) or target.startswith('//'):
            continue  # another site, a mail address
        path_part, _, anchor = target.partition('#')
        path_part = urllib.parse.unquote(path_part)
        anchor = urllib.parse.unquote(anchor)
        if path_part.startswith('/'):
            resolved = os.path.normpath(os.path.join(root, path_part.lstrip('/')))
        elif path_part:
            resolved = os.path.normpath(os.path.join(os.path.dirname(page), path_part))
        else:
            resolved = page
        inside = os.path.commonpath([os.path.realpath(root), os.path.realpath(resolved)]) == os.path.realpath(root)
        if not inside:
            faults.append('%s:%d: "%s" leads out of the source tree' % (shown, number, target))
            continue
        if not os.path.exists(resolved):
            faults.append('%s:%d: "%s": no such file' % (shown, number, target))
            continue
        if anchor:
            if not resolved.endswith('.md') or not os.path.isfile(resolved):
                faults.append('%s:%d: "%s": an anchor into a file that has no headings' % (shown, number, target))
                continue
            if resolved not in anchor_cache:
                anchor_cache[resolved] = anchors(resolved)
            if anchor not in anchor_cache[resolved]:
                faults.append('%s:%d: "%s": no heading makes the anchor "#%s"' % (shown, number, target, anchor))
    return faults


def pages(root):
    found = [os.path.join(root, 'README.md')]
    docs = os.path.join(root, 'docs')
    if os.path.isdir(docs):
        found += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith('.md'))
    return found


def check_tree(root):
    root = os.path.abspath(root)
    faults = []
    cache = {}
    for page in pages(root):
        if not os.path.isfile(page):
            faults.append('%s: missing' % os.path.relpath(page, root))
            continue
        faults += check_page(root, page, cache)
    return faults


# The checker on small trees: each case is a docs page's text and whether
# one fault must be found in it.
SELF_CASES = [
    ('[a](other.md) and ![b](pic.png)', False),
    ('[a](../README.md#the-title)', False),
    ("[a](other.md#its-heading-isnt-plain-1)", False),
    ('[a](#a-heading-here)\n\n## A heading, here!', False),
    ('[a](#make-bench)\n\n## `make bench`', False),
    ('[a](#not-one)\n\n```\n# not one\n```', True),
    ('[a](sub%20folder/it%27s.txt) and [b](<sub folder/it\'s.txt>)', False),
    ('[a](https://example.com/x) `[b](missing.md)`', False),
    ('```\n[a](missing.md)\n```', False),
    ('[`code`](other.md "a title")', False),
    ('[a](missing.md)', True),
    ('![a](missing.png)', True),
    ('[a](other.md#no-such-heading)', True),
    ('[a](#nowhere)', True),
    ('[a](../../outside.md)', True),
    ('[a](pic.png#anchor)', True),
    ('[a]: missing.md', True),
    ('<img src="missing.png">', True),
    ('[![a](pic.png)](missing.md)', True),
    ('[![a](missing.png)](other.md)', True),
    ('[a\nb](other.md) `c\n[d](missing.md)` e', False),
    ('[a `b`\nc](missing.md)', True),
    ('[a](Other.md)', True),
]


def self_check():
    failures = 0
    with tempfile.TemporaryDirectory(prefix="docs links it's ") as root:
        os.makedirs(os.path.join(root, 'docs', 'sub folder'))
        with open(os.path.join(root, 'README.md'), 'w', encoding='utf-8') as f:
            f.write('# The title\n')
        with open(os.path.join(root, 'docs', 'other.md'), 'w', encoding='utf-8') as f:
            f.write("# Other\n\n## Its heading isn't plain\n\n## Its heading isn't plain\n")
        with open(os.path.join(root, 'docs', 'pic.png'), 'wb') as f:
            f.write(b'\x89PNG')
        with open(os.path.join(root, 'docs', 'sub folder', "it's.txt"), 'w', encoding='utf-8') as f:
            f.write('x\n')
        page = os.path.join(root, 'docs', 'case.md')
        for text, broken in SELF_CASES:
            with open(page, 'w', encoding='utf-8') as f:
                f.write(text + '\n')
            faults = check_tree(root)
            if len(faults) != (1 if broken else 0):
                failures += 1
                print('checker case %r: expected %s, found %r' % (text, 'one fault' if broken else 'none', faults))
    return failures


def main(argv):
    if argv[1:] == ['--self-check']:
        failures = self_check()
        print('%d of %d checker cases failed' % (failures, len(SELF_CASES)))
        return 1 if failures else 0
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = check_tree(argv[1])
    for fault in faults:
        print(fault)
    print('%d broken link(s) in README.md and docs/' % len(faults))
    return 1 if faults else 0


if __name__ == '__main__':
    # SIGTERM and SIGHUP end it as Ctrl+C does, so the checker's folder goes.
    for number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.default_int_handler)
    sys.exit(main(sys.argv))
