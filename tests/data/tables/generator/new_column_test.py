#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A column added to a table's declaration reaches, with no other edit, the
row, the value set (companion), the wire form (tree and text), the read of a
stored row's wire text, the CREATE body, the entity reader, and the field
lists of the form, the view model and each export.

  new_column_test.py GENERATOR DECLARATION

Generates the declaration as it is and again with one more column (and its
member in the wire list, the form and view lists and every export), and
checks that each generated piece names the new column where the first run
does not.
"""

import json
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

NEW_COLUMN = {"name": "shelf_label", "kind": "text", "nullable": True}
FIELD = "shelfLabel"
HEADER_MESSAGE = "shelfLabelHeader"


def generate(generator, declaration, out):
    os.makedirs(out, exist_ok=True)
    for mode in ("table", "readers", "lists", "exports"):
        subprocess.run([sys.executable, generator, mode, "--out", out, declaration], check=True)
    base = os.path.splitext(os.path.basename(declaration))[0]
    texts = {}
    for name in (f"{base}.h", f"{base}.cc", "entity_readers.h", "entity_readers.cc", f"{base}_lists.h",
                 f"{base}_form_members.inc", f"{base}_form_keys.inc", f"{base}_view_members.inc", "table_exports.h"):
        with open(os.path.join(out, name), encoding="utf-8") as f:
            texts[name] = f.read()
    return base, texts


def block(text, start, end="\n}"):
    at = text.index(start)
    return text[at:text.index(end, at)]


def main():
    generator, declaration = sys.argv[1], sys.argv[2]
    with open(declaration, encoding="utf-8") as f:
        table = json.load(f)
    if "reader" not in table or not isinstance(table.get("wire"), list):
        sys.exit(f"{declaration}: the fixture needs a table with a reader and a wire list")
    if not table.get("form") or not table.get("view") or not table.get("exports"):
        sys.exit(f"{declaration}: the fixture needs a table with a form, a view and an export")
    row, companion, reader = table["row"], None, table["reader"]

    grown = dict(table)
    grown["columns"] = table["columns"] + [NEW_COLUMN]
    grown["wire"] = table["wire"] + [NEW_COLUMN["name"]]
    grown["form"] = table["form"] + [NEW_COLUMN["name"]]
    grown["view"] = table["view"] + [NEW_COLUMN["name"]]
    grown["exports"] = {name: cells + [{"column": NEW_COLUMN["name"], "message": HEADER_MESSAGE}]
                        for name, cells in table["exports"].items()}

    failures = []
    with tempfile.TemporaryDirectory() as folder:
        name = os.path.basename(declaration)
        plain_file = os.path.join(folder, "plain", name)
        grown_file = os.path.join(folder, "grown", name)
        for path, content in ((plain_file, table), (grown_file, grown)):
            os.makedirs(os.path.dirname(path))
            with open(path, "w", encoding="utf-8") as f:
                json.dump(content, f)
        base, plain = generate(generator, plain_file, os.path.join(folder, "plain_out"))
        _, after = generate(generator, grown_file, os.path.join(folder, "grown_out"))

        header, source = f"{base}.h", f"{base}.cc"
        companion = block(after[header], "/// The value set of").split("struct ", 1)[1].split(" ", 1)[0]
        checks = [
            ("the row's field", header, lambda t: block(t, f"struct {row} {{", "\n};"),
             f"std::optional<std::string> {FIELD}{{}};"),
            ("the companion's entry", header, lambda t: block(t, f"struct {companion} {{", "\n};"),
             f"ColumnValue<std::optional<std::string>> {FIELD}{{}};"),
            ("the wire select", header, lambda t: block(t, "kWireSelectById =", ";"), '\\"shelf_label\\"'),
            ("the CREATE body", source, lambda t: t, '\\"shelf_label\\" TEXT NULL'),
            ("the row read", source, lambda t: block(t, f"{row} {row}::fromRow("), '"shelf_label"'),
            ("the wire form", source, lambda t: block(t, f"::toWire("), f'w.add("{FIELD}", wireValue({FIELD}));'),
            ("the wire text", source, lambda t: block(t, f"void {row}::appendWire("), f'"{FIELD}'),
            ("the wire text of a stored row", source, lambda t: block(t, f"void {row}::appendWireOfResult("),
             f'"{FIELD}'),
            ("the value set's columns", source, lambda t: block(t, f"ColumnValues {companion}::toColumns()"),
             f"{FIELD}"),
            ("the entity reader", "entity_readers.cc", lambda t: block(t, f" {reader}(const Json& data"),
             f"values.{FIELD} = "),
            ("the form's member", f"{base}_form_members.inc", lambda t: t, f"std::optional<std::string> {FIELD}{{}};"),
            ("the form's control name", f"{base}_form_keys.inc", lambda t: t, f'kShelfLabel = "{FIELD}";'),
            ("the view model's member", f"{base}_view_members.inc", lambda t: t,
             f"std::optional<std::string> {FIELD}{{}};"),
            ("the form's fields", f"{base}_lists.h", lambda t: block(t, "auto formFields("), f"form.{FIELD})"),
            ("the form's copy", f"{base}_lists.h", lambda t: block(t, "void copyFormFields("),
             f"to.{FIELD} = from.{FIELD};"),
            ("the form into the row", f"{base}_lists.h", lambda t: block(t, "void applyForm("),
             f"row.{FIELD} = form.{FIELD};"),
            ("the form's controls", f"{base}_lists.h", lambda t: block(t, "void readFormControls("),
             f'values.{FIELD} = form.template controlAs<std::string>("{FIELD}")->value();'),
            ("the view model from the row", f"{base}_lists.h", lambda t: block(t, "void fillView("),
             f"view.{FIELD} = row.{FIELD};"),
            ("the view model's fields", f"{base}_lists.h", lambda t: block(t, "auto viewFields("), f"view.{FIELD})"),
        ]
        for name in table["exports"]:
            checks.append((f"the {name} export's header", "table_exports.h",
                           lambda t, name=name: block(t, f" {name}ExportHeaders("), f"l10n.{HEADER_MESSAGE}()"))
            checks.append((f"the {name} export's cell", "table_exports.h",
                           lambda t, name=name: block(t, f" {name}ExportRow("), f"exportTextCell(row.{FIELD})}}"))
        for what, file, part, needle in checks:
            try:
                grown_part, plain_part = part(after[file]), part(plain[file])
            except ValueError:
                failures.append(f"{what}: its piece is missing from {file}")
                continue
            if needle not in grown_part:
                failures.append(f"{what}: {needle} not in {file}")
            if needle in plain_part:
                failures.append(f"{what}: {needle} already there without the column")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        sys.exit(1)
    print(f"the new column reaches {len(checks)} generated pieces of {row}")


if __name__ == "__main__":
    main()
