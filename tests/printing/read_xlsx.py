#!/usr/bin/python3
# Prints the first sheet of an XLSX workbook as JSON, as openpyxl reads it.
import json
import sys

import openpyxl
from openpyxl.styles.numbers import BUILTIN_FORMATS_REVERSE

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        if cell.value is None:
            cells.append(None)
            continue
        value = cell.value
        if hasattr(value, "isoformat"):
            value = value.isoformat()
        colour = cell.font.color.rgb if cell.font.color is not None else None
        cells.append({
            "type": cell.data_type,
            "value": value,
            "bold": bool(cell.font.b),
            "colour": colour if isinstance(colour, str) else None,
            "format": BUILTIN_FORMATS_REVERSE.get(cell.number_format),
            "wrap": bool(cell.alignment.wrap_text),
        })
    rows.append(cells)
print(json.dumps({"sheets": book.sheetnames, "rows": rows}))
