#!/usr/bin/env python3
"""Writes the built-in character tables of the base library:

  base/src/CodePageTables.inc     (character, Unicode) lists of the code pages 850, 852, 866,
                                  1250, 1251 and 1252
  base/src/CaseTables.inc         the plain and the accent-insensitive case pair tables
  base/src/UnicodeNameTables.inc  the word list and index stream of the Unicode names

Run from anywhere: python3 base/tools/gen_charset_tables.py. The output depends only on this
script and on the Unicode database of the python3 that runs it.
"""
import codecs
import os
import unicodedata as ud
from collections import Counter

SCRIPT_NAME = 'base/tools/gen_charset_tables.py'
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')

# ---------------------------------------------------------------------------------------------
# Code pages: for the characters 128..255, every one whose code differs from its own number.
# The OEM pages list all 128 upper characters. Characters a page leaves unassigned keep the code
# of their own number, so they are not listed.
OEM_PAGES = (850, 852, 866)
ANSI_PAGES = (1250, 1251, 1252)


def page_code(page, byte):
    try:
        return ord(bytes([byte]).decode('cp%d' % page))
    except UnicodeDecodeError:
        return byte


def code_page_list(page):
    rows = []
    for byte in range(128, 256):
        code = page_code(page, byte)
        if page in OEM_PAGES or code != byte:
            rows.append((byte, code))
    return rows


# ---------------------------------------------------------------------------------------------
# Case pairs.
PLAIN_SCRIPTS = ('LATIN', 'CYRILLIC', 'GREEK', 'COPTIC', 'GLAGOLITIC', 'GEORGIAN', 'ARMENIAN')
ACCENT_SCRIPTS = PLAIN_SCRIPTS + ('CHEROKEE', 'LIMBU')
PLAIN_LAST = 0xA7B7
ACCENT_LAST = 0xABBF
# Never paired: the dotted capital I (no one-to-one partner) and the ligatures IJ and OE.
PLAIN_UNPAIRED = {0x0130, 0x0132, 0x0133, 0x0152, 0x0153}
# Kept out of both tables: Georgian Mtavruli and the two late Glagolitic letters, so that the
# tables hold the classic pairs of these scripts only.
LEFT_OUT = set(range(0x1C90, 0x1CC0)) | {0x2C2F, 0x2C5F}

NAME_TO_CODE = {}
for _c in range(0x10000):
    _n = ud.name(chr(_c), None)
    if _n:
        NAME_TO_CODE[_n] = _c


def script_of(code, scripts):
    name = ud.name(chr(code), '')
    for s in scripts:
        if name.startswith(s + ' '):
            return s
    return None


def is_letter(code, scripts):
    if code in LEFT_OUT:
        return False
    ch = chr(code)
    name = ud.name(ch, '')
    return (ud.category(ch) in ('Lu', 'Ll', 'Lt', 'Lo') and script_of(code, scripts) is not None
            and 'LETTER' in name and 'LIGATURE' not in name)


def simple_lower(code):
    low = chr(code).lower()
    return ord(low) if len(low) == 1 else code


def plain_pairs():
    pairs = []
    for code in range(0x41, PLAIN_LAST + 1):
        ch = chr(code)
        if ud.category(ch) != 'Lu' or code in PLAIN_UNPAIRED or not is_letter(code, PLAIN_SCRIPTS):
            continue
        low = ch.lower()
        if len(low) != 1 or low == ch or low.upper() != ch or ord(low) > PLAIN_LAST:
            continue
        small = 0x0258 if code == 0x018E else ord(low)
        pairs.append((code, small))
    return pairs


def base_letter(code):
    """The letter without its diacritic: the canonical decomposition's first letter, else the
    name before " WITH " (O WITH STROKE gives O), else the letter itself."""
    decomposed = ud.normalize('NFD', chr(code))
    if decomposed[0] != chr(code) and is_letter(ord(decomposed[0]), ACCENT_SCRIPTS):
        return ord(decomposed[0])
    name = ud.name(chr(code))
    if ' WITH ' in name:
        stem = name[:name.index(' WITH ')]
        for candidate in (stem, stem.replace('CAPITAL', 'SMALL')):
            found = NAME_TO_CODE.get(candidate)
            if found is not None and is_letter(found, ACCENT_SCRIPTS):
                return found
    return code


def small_form(code):
    low = simple_lower(code)
    if low != code:
        return low
    name = ud.name(chr(code))
    if 'CAPITAL' in name:
        found = NAME_TO_CODE.get(name.replace('CAPITAL', 'SMALL'))
        if found is not None:
            return found
    return code


def accent_pairs():
    pairs = []
    for code in range(0x41, ACCENT_LAST + 1):
        if code in PLAIN_UNPAIRED - {0x0130} or not is_letter(code, ACCENT_SCRIPTS):
            continue
        folded = small_form(base_letter(code))
        if folded == code and ud.category(chr(code)) == 'Lu':
            continue  # a capital without any small form is no letter pair
        pairs.append((code, folded))
    return pairs


# ---------------------------------------------------------------------------------------------
# Unicode names of every code of the pair tables and of some further letters.
EXTRA_LETTERS = (list(range(0xFF21, 0xFF3B)) + list(range(0xFF41, 0xFF5B))   # fullwidth
                 + list(range(0x24B6, 0x24EA))                                # circled
                 + list(range(0x249C, 0x24B6)))                               # parenthesized


def varint(value):
    assert 0 <= value < (1 << 22)
    if value < 0x80:
        return [value]
    if value < 0x4000:
        return [0x80 | (value & 0x7F), value >> 7]
    return [0x80 | (value & 0x7F), 0x80 | ((value >> 7) & 0x7F), value >> 14]


def name_tables(codes):
    names = {c: ud.name(chr(c)).split(' ') for c in codes}
    counts = Counter(w for words in names.values() for w in words)
    words = sorted(counts, key=lambda w: (-counts[w], w))
    index = {w: i + 1 for i, w in enumerate(words)}
    stream = []
    for c in sorted(codes):
        stream += varint(c)
        for w in names[c]:
            stream += varint(index[w])
        stream += varint(0)
    stream.append(0)
    return words, stream


# ---------------------------------------------------------------------------------------------
def header(out_name):
    return '// %s - generated by %s; do not edit.\n' % (out_name, SCRIPT_NAME)


def pair_rows(pairs, per_line=6):
    lines = []
    for i in range(0, len(pairs), per_line):
        lines.append('    ' + ' '.join('{0x%04X, 0x%04X},' % p for p in pairs[i:i + per_line]))
    return '\n'.join(lines)


def write(name, text):
    with open(os.path.join(OUT_DIR, name), 'w', newline='\n') as f:
        f.write(text)


def main():
    text = header('CodePageTables.inc')
    text += '// (character, Unicode) for the characters 128..255 whose code is not their own number.\n'
    for page in OEM_PAGES + ANSI_PAGES:
        rows = code_page_list(page)
        text += '\n// %d: %d characters\nconst uint16_t kCodePage%d[][2] = {\n%s\n    {0, 0}};\n' % (
            page, len(rows), page, pair_rows(rows))
    text += '\nconst BuiltInCodePage kBuiltInCodePages[] = {\n'
    for page in OEM_PAGES + ANSI_PAGES:
        text += '    {%d, kCodePage%d},\n' % (page, page)
    text += '    {0, nullptr}};\n'
    write('CodePageTables.inc', text)

    plain = plain_pairs()
    accent = accent_pairs()
    text = header('CaseTables.inc')
    text += ('\n// (capital, small) one-to-one pairs, ascending by the capital: %d pairs.\n'
             'const uint16_t kPlainCasePairs[][2] = {\n%s\n    {0, 0}};\n') % (len(plain), pair_rows(plain))
    text += ('\n// (letter, folded small base letter), ascending by the letter: %d pairs, %d of them a\n'
             '// small base letter with itself.\nconst uint16_t kAccentCasePairs[][2] = {\n%s\n    {0, 0}};\n') % (
        len(accent), sum(1 for a, b in accent if a == b), pair_rows(accent))
    write('CaseTables.inc', text)

    codes = set(EXTRA_LETTERS)
    for a, b in plain + accent:
        codes.add(a)
        codes.add(b)
    words, stream = name_tables(codes)
    text = header('UnicodeNameTables.inc')
    text += '\n// %d words, most frequent first; entry 0 is empty, a null entry ends the list.\n' % len(words)
    text += 'const char* const kUnicodeNameWords[] = {\n    "",\n'
    line = '   '
    for w in words:
        item = ' "%s",' % w
        if len(line) + len(item) > 100:
            text += line + '\n'
            line = '   '
        line += item
    text += line + '\n    nullptr};\n'
    text += ('\n// %d records of code point, word indexes and 0, as varints; a 0 byte ends the stream.\n'
             'const unsigned char kUnicodeNameStream[%d] = {\n') % (len(codes), len(stream))
    for i in range(0, len(stream), 20):
        text += '    ' + ' '.join('0x%02X,' % b for b in stream[i:i + 20]) + '\n'
    text += '};\n'
    write('UnicodeNameTables.inc', text)

    print('plain %d, accent %d, names %d records, %d words, %d bytes' % (
        len(plain), len(accent), len(codes), len(words), len(stream)))


if __name__ == '__main__':
    main()
