#!/usr/bin/python3
"""vfs/tests/make_office_files.py FOLDER - office documents made by real writers for the office
text tests: python-docx (python3-docx) and openpyxl (python3-openpyxl) from Debian, run by
Debian's /usr/bin/python3. Writes into FOLDER (made when missing):

- D2.DOCX: a python-docx document under an upper-case name: a paragraph and a table row of
  two cells.
- refs.docx: a python-docx document whose document part libxml2 (lxml) wrote again in ASCII,
  so that every character outside ASCII is a character reference ("&#8220;").
- book.xlsx: an openpyxl workbook: a text, a number, a formula and a text with an accented
  letter, which openpyxl writes as inline strings with character references ("Caf&#233;").
- rich.xlsx: that workbook with its first cell referring to a shared string table in the form
  a spreadsheet program writes for a cell whose words have formats of their own (runs with
  their run formats, and a phonetic reading); openpyxl itself writes its strings inline.
"""
import os
import sys
import zipfile

import docx
import openpyxl
from lxml import etree


def rewrite_part(path, part, change):
    """Writes the zip again with one part's bytes replaced by change(bytes)."""
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path + '.new', 'w', zipfile.ZIP_DEFLATED) as target:
        for info, data in entries:
            target.writestr(info, change(data) if info.filename == part else data)
    os.replace(path + '.new', path)


def add_part(path, part, data):
    with zipfile.ZipFile(path, 'a', zipfile.ZIP_DEFLATED) as target:
        target.writestr(part, data)


def make_documents(folder):
    document = docx.Document()
    document.add_paragraph('Upper case name')
    table = document.add_table(rows=1, cols=2)
    table.cell(0, 0).text = 'A'
    table.cell(0, 1).text = 'B'
    document.save(os.path.join(folder, 'D2.DOCX'))

    refs = os.path.join(folder, 'refs.docx')
    document = docx.Document()
    document.add_paragraph('\u201cquoted\u201d it\u2019s caf\u00e9 \u2014 \u4e2d')
    document.save(refs)
    rewrite_part(refs, 'word/document.xml',
                 lambda data: etree.tostring(etree.fromstring(data), encoding='ascii',
                                             xml_declaration=True, standalone=True))


SHARED_STRINGS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1">'
    '<si><r><rPr><b/><sz val="11"/><color theme="1"/><rFont val="Calibri"/><family val="2"/>'
    '<scheme val="minor"/></rPr><t>Bold</t></r><r><rPr><sz val="11"/><color theme="1"/>'
    '<rFont val="Calibri"/><family val="2"/><scheme val="minor"/></rPr>'
    '<t xml:space="preserve"> and plain \u2013 caf\u00e9</t></r>'
    '<rPh sb="0" eb="4"><t>\u30dc\u30fc\u30eb\u30c9</t></rPh><phoneticPr fontId="1"/></si></sst>')


def make_workbooks(folder):
    book = os.path.join(folder, 'book.xlsx')
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet['A1'] = 'Name'
    sheet['B1'] = 42
    sheet['C1'] = '=B1*2'
    sheet['A2'] = 'Caf\u00e9'
    workbook.save(book)

    rich = os.path.join(folder, 'rich.xlsx')
    workbook.save(rich)
    first_cell = b'<c r="A1" t="inlineStr"><is><t>Name</t></is></c>'

    def refer_to_shared_string(data):
        if first_cell not in data:
            sys.exit('make_office_files: openpyxl wrote the first cell otherwise: %r' % data[:400])
        return data.replace(first_cell, b'<c r="A1" t="s"><v>0</v></c>')

    rewrite_part(rich, 'xl/worksheets/sheet1.xml', refer_to_shared_string)
    add_part(rich, 'xl/sharedStrings.xml', SHARED_STRINGS.encode('utf-8'))


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make_office_files.py FOLDER')
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    make_documents(folder)
    make_workbooks(folder)


if __name__ == '__main__':
    main()
