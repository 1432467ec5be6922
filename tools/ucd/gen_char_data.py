#!/usr/bin/env python3
"""Writes the compiled-in Unicode character tables of nuv::txt::unicode::CharData.

Reads the Unicode Character Database 5.1.0 files in tools/ucd/data and writes
src/lib/nuv/txt/unicode/CharDataRecords.cpp (the property records) and
CharDataIndex.cpp (the two-stage index). Both are committed; the text tests run
this script again with --out into a temporary folder and compare, so the tables
and the script cannot drift apart.

Usage: gen_char_data.py [--data DIR] [--out DIR]
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))

NBR_CODE_POINTS = 0x110000
BLOCK_SIZE = 256
NBR_BLOCKS = NBR_CODE_POINTS // BLOCK_SIZE
UNIFORM_FLAG = 0x8000

# The record and second-stage block counts the library declares; the script
# refuses to write tables of another shape.
EXPECTED_NBR_RECORDS = 2283
EXPECTED_NBR_BLOCKS = 94

CATEG = {
    'Lu': 0, 'Ll': 1, 'Lt': 2, 'Lm': 3, 'Lo': 4,
    'Mn': 16, 'Mc': 17, 'Me': 18,
    'Nd': 32, 'Nl': 33, 'No': 34,
    'Pc': 48, 'Pd': 49, 'Ps': 50, 'Pe': 51, 'Pi': 52, 'Pf': 53, 'Po': 54,
    'Sm': 64, 'Sc': 65, 'Sk': 66, 'So': 67,
    'Zs': 80, 'Zl': 81, 'Zp': 82,
    'Cc': 96, 'Cf': 97, 'Cs': 98, 'Co': 99, 'Cn': 100,
}

LINE_BREAK = {name: i for i, name in enumerate(
    'OP CL QU GL NS EX SY IS PR PO NU AL ID IN HY BA BB B2 ZW CM WJ H2 H3 JL JV JT '
    'SA SP _ BK CR LF NL CB SG AI XX'.split())}

GRAPHEME = {name: i for i, name in enumerate(
    'Other CR LF Control Extend Prepend SpacingMark L V T LV LVT'.split())}

WORD = {name: i for i, name in enumerate(
    'Other CR LF Newline Extend Format Katakana ALetter MidLetter MidNum MidNumLet '
    'Numeric ExtendNumLet'.split())}

BIDI = {name: i for i, name in enumerate(
    'L LRE LRO R AL RLE RLO PDF EN ES ET AN CS NSM BN B S WS ON'.split())}

# Record 0: what unassigned code points and everything out of range get.
DEFAULT_RECORD = (0, 0, 0, 0, CATEG['Cn'], GRAPHEME['Other'], LINE_BREAK['XX'],
                  WORD['Other'], BIDI['ON'])


def read_unicode_data(path):
    """Returns (categ, upper, lower, title, digit) lists; categ is None for
    unassigned code points."""
    categ = [None] * NBR_CODE_POINTS
    upper = [0] * NBR_CODE_POINTS
    lower = [0] * NBR_CODE_POINTS
    title = [0] * NBR_CODE_POINTS
    digit = [0] * NBR_CODE_POINTS
    range_first = None
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split(';')
            if len(fields) != 15:
                continue
            cp = int(fields[0], 16)
            name = fields[1]
            cat = CATEG[fields[2]]
            if name.endswith(', First>'):
                range_first = cp
                continue
            if name.endswith(', Last>'):
                for c in range(range_first, cp + 1):
                    categ[c] = cat
                range_first = None
                continue
            categ[cp] = cat
            if fields[6]:
                digit[cp] = int(fields[6])
            if fields[12]:
                upper[cp] = int(fields[12], 16)
            if fields[13]:
                lower[cp] = int(fields[13], 16)
            if fields[14]:
                title[cp] = int(fields[14], 16)
    return categ, upper, lower, title, digit


def read_property(path, names, default):
    """Reads a "range ; value" property file into a list of class numbers."""
    values = [names[default]] * NBR_CODE_POINTS
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(';')]
            bounds = fields[0].split('..')
            first = int(bounds[0], 16)
            last = int(bounds[-1], 16)
            value = names[fields[1]]
            for c in range(first, last + 1):
                values[c] = value
    return values


def build_tables(data_dir):
    categ, upper, lower, title, digit = read_unicode_data(os.path.join(data_dir, 'UnicodeData.txt'))
    line_break = read_property(os.path.join(data_dir, 'LineBreak.txt'), LINE_BREAK, 'XX')
    grapheme = read_property(os.path.join(data_dir, 'auxiliary', 'GraphemeBreakProperty.txt'),
                             GRAPHEME, 'Other')
    word = read_property(os.path.join(data_dir, 'auxiliary', 'WordBreakProperty.txt'), WORD, 'Other')
    bidi = read_property(os.path.join(data_dir, 'extracted', 'DerivedBidiClass.txt'), BIDI, 'L')

    records = [DEFAULT_RECORD]
    record_nbr = {DEFAULT_RECORD: 0}
    cp_record = [0] * NBR_CODE_POINTS
    for c in range(NBR_CODE_POINTS):
        if categ[c] is None:
            continue
        rec = (upper[c], lower[c], title[c], digit[c], categ[c], grapheme[c], line_break[c],
               word[c], bidi[c])
        nbr = record_nbr.get(rec)
        if nbr is None:
            nbr = len(records)
            record_nbr[rec] = nbr
            records.append(rec)
        cp_record[c] = nbr

    index_1 = []
    blocks = []
    block_nbr = {}
    for b in range(NBR_BLOCKS):
        block = tuple(cp_record[b * BLOCK_SIZE:(b + 1) * BLOCK_SIZE])
        if all(r == block[0] for r in block):
            index_1.append(UNIFORM_FLAG | block[0])
            continue
        nbr = block_nbr.get(block)
        if nbr is None:
            nbr = len(blocks)
            block_nbr[block] = nbr
            blocks.append(block)
        index_1.append(nbr)
    return records, index_1, blocks


HEADER = ('// Generated by tools/ucd/gen_char_data.py from the Unicode Character Database 5.1.0.\n'
          '// Do not edit: change the script and run it again.\n')


def write_records(records, path):
    lines = [HEADER, '#include "nuv/txt/unicode/CharData.h"\n', '\n',
             'namespace nuv::txt::unicode {\n', '\n',
             '// upper, lower, title, digit, categ, 0, 0, grapheme, line break, word, bidi\n',
             'const CharInfo CharData::_info_arr[CharData::NBR_RECORDS] = {\n']
    per_line = 3
    for start in range(0, len(records), per_line):
        items = []
        for up, lo, ti, dig, cat, gr, lb, wo, bi in records[start:start + per_line]:
            items.append('{0x%X, 0x%X, 0x%X, %d, %d, 0, 0, %d, %d, %d, %d}'
                         % (up, lo, ti, dig, cat, gr, lb, wo, bi))
        lines.append('    ' + ', '.join(items) + ',\n')
    lines.append('};\n\n}  // namespace nuv::txt::unicode\n')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(''.join(lines))


def write_index(index_1, blocks, path):
    lines = [HEADER, '#include "nuv/txt/unicode/CharData.h"\n', '\n',
             'namespace nuv::txt::unicode {\n', '\n',
             '// One entry per block of 256 code points: with bit 15 set, the record of the\n',
             '// whole block in the low 15 bits; otherwise a block of the second stage.\n',
             'const uint16_t CharData::_index_1[CharData::NBR_INDEX_1] = {\n']
    per_line = 16
    for start in range(0, len(index_1), per_line):
        lines.append('    ' + ', '.join('0x%04X' % v for v in index_1[start:start + per_line]) + ',\n')
    lines.append('};\n\n')
    lines.append('const int16_t CharData::_index_2[CharData::NBR_BLOCKS][CharData::BLOCK_SIZE] = {\n')
    per_line = 32
    for nbr, block in enumerate(blocks):
        lines.append('    {  // %d\n' % nbr)
        for start in range(0, len(block), per_line):
            lines.append('        ' + ', '.join(str(v) for v in block[start:start + per_line]) + ',\n')
        lines.append('    },\n')
    lines.append('};\n\n}  // namespace nuv::txt::unicode\n')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(''.join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--data', default=os.path.join(HERE, 'data'),
                        help='folder of the Unicode Character Database files')
    parser.add_argument('--out', default=os.path.join(ROOT, 'src', 'lib', 'nuv', 'txt', 'unicode'),
                        help='folder the two sources are written to')
    args = parser.parse_args()

    records, index_1, blocks = build_tables(args.data)
    if len(records) != EXPECTED_NBR_RECORDS or len(blocks) != EXPECTED_NBR_BLOCKS:
        sys.exit('gen_char_data.py: %d records and %d blocks, expected %d and %d'
                 % (len(records), len(blocks), EXPECTED_NBR_RECORDS, EXPECTED_NBR_BLOCKS))
    os.makedirs(args.out, exist_ok=True)
    write_records(records, os.path.join(args.out, 'CharDataRecords.cpp'))
    write_index(index_1, blocks, os.path.join(args.out, 'CharDataIndex.cpp'))


if __name__ == '__main__':
    main()
