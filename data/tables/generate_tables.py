#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the table declarations of data/tables/*.json into C++.

  generate_tables.py table --out DIR FILE.json
      writes DIR/<file>.h and DIR/<file>.cc for the tables of one file
  generate_tables.py registry --out DIR --order create_order.txt FILE.json...
      writes DIR/all_tables.h and DIR/all_tables.cc (the tables in create order)
  generate_tables.py readers --out DIR FILE.json...
      writes DIR/entity_readers.h and DIR/entity_readers.cc: the entity
      readers of the tables that name one ("reader")

The format is described in data/tables/README.md. Files are only rewritten
when their content changes, so an edit to one table recompiles that table.
"""

import argparse
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "cmake"))
from codegen import CPP_KEYWORDS, cpp_string, write_if_changed  # noqa: E402

KINDS = {
    # kind: (SQL type, C++ field type, ColumnKind member)
    "text": ("TEXT", "std::string", "text"),
    "integer": ("INTEGER", "std::int64_t", "integer"),
    "real": ("REAL", "double", "real"),
    "boolean": ("INTEGER", "bool", "boolean"),
    "dateTime": ("INTEGER", "DateTime", "dateTime"),
    "blob": ("BLOB", "Bytes", "blob"),
    "enum": ("TEXT", None, "enumeration"),
    "taxBreakdown": ("TEXT", "SaleTaxBreakdown", "taxBreakdown"),
    "images": ("BLOB", "ImageList", "images"),
}

COLUMN_KEYS = {"name", "kind", "nullable", "default", "defaultSql", "clientDefault", "constraint",
               "autoIncrement", "minLength", "maxLength", "enum", "hiddenInText", "read", "blankIsNone",
               "formKey"}
TABLE_KEYS = {"table", "columns", "primaryKey", "row", "companion", "getter", "description",
              "fromJson", "wholeRowWrites", "wire", "reader", "form", "view", "exports"}
READ_KEYS = {"default", "keys", "as", "from", "given"}
READ_AS = {"whole", "required", "now", "strict", "lenient", "name"}

NOW_SQL = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"


class DeclarationError(Exception):
    pass


def camel(snake, upper_first=False):
    parts = snake.split("_")
    text = parts[0] + "".join(p[:1].upper() + p[1:] for p in parts[1:])
    return text[:1].upper() + text[1:] if upper_first else text


def snake_of(camel_name):
    return re.sub(r"(?<!^)(?=[A-Z])", "_", camel_name).lower()


def singular(word):
    if word.endswith("ies"):
        return word[:-3] + "y"
    if word.endswith("xes"):
        return word[:-2]
    if word.endswith("s"):
        return word[:-1]
    return word


def sql_literal(kind, value, where):
    if kind == "boolean":
        if not isinstance(value, bool):
            raise DeclarationError(f"{where}: boolean default must be true or false")
        return "1" if value else "0"
    if kind == "text" or kind == "enum":
        if not isinstance(value, str):
            raise DeclarationError(f"{where}: text default must be a string")
        return "'" + value.replace("'", "''") + "'"
    if kind == "integer":
        if isinstance(value, bool) or not isinstance(value, int):
            raise DeclarationError(f"{where}: integer default must be an integer")
        return str(value)
    if kind == "real":
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise DeclarationError(f"{where}: real default must be a number")
        return repr(float(value))
    if kind == "dateTime":
        if value != "now":
            raise DeclarationError(f"{where}: a dateTime default is \"now\" (or use defaultSql)")
        return NOW_SQL
    raise DeclarationError(f"{where}: kind {kind} takes no literal default (use defaultSql)")


class Column:
    def __init__(self, table, decl):
        where = f"{table}.{decl.get('name', '?')}"
        unknown = set(decl) - COLUMN_KEYS
        if unknown:
            raise DeclarationError(f"{where}: unknown keys {sorted(unknown)}")
        if "name" not in decl or "kind" not in decl:
            raise DeclarationError(f"{where}: a column needs name and kind")
        self.name = decl["name"]
        self.kind = decl["kind"]
        if self.kind not in KINDS:
            raise DeclarationError(f"{where}: unknown kind {self.kind}")
        self.field = camel(self.name)
        self.member = self.field + "_" if self.field in CPP_KEYWORDS else self.field
        self.nullable = bool(decl.get("nullable", False))
        self.enum = decl.get("enum")
        if self.kind == "enum" and not self.enum:
            raise DeclarationError(f"{where}: an enum column names its enumeration (\"enum\")")
        self.auto_increment = bool(decl.get("autoIncrement", False))
        self.client_uuid = decl.get("clientDefault") == "uuid"
        if "clientDefault" in decl and not self.client_uuid:
            raise DeclarationError(f"{where}: the only client default is \"uuid\"")
        if "default" in decl and "defaultSql" in decl:
            raise DeclarationError(f"{where}: give default or defaultSql, not both")
        self.default_now = "default" in decl and self.kind == "dateTime"
        if "default" in decl:
            self.sql_default = sql_literal(self.kind, decl["default"], where)
        elif "defaultSql" in decl:
            self.sql_default = "(" + decl["defaultSql"] + ")"
        else:
            self.sql_default = ""
        constraints = []
        if decl.get("constraint"):
            constraints.append(decl["constraint"])
        if self.kind == "boolean":
            constraints.append(f'CHECK ("{self.name}" IN (0, 1))')
        if self.auto_increment:
            constraints.append("PRIMARY KEY AUTOINCREMENT")
        self.constraint = " ".join(constraints)
        self.min_length = decl.get("minLength")
        self.max_length = decl.get("maxLength")
        if (self.min_length is not None or self.max_length is not None) and self.kind != "text":
            raise DeclarationError(f"{where}: length bounds are for text columns")
        self.hidden_in_text = bool(decl.get("hiddenInText", False))
        self.read = decl.get("read", {})
        if not isinstance(self.read, dict) or set(self.read) - READ_KEYS:
            raise DeclarationError(f"{where}: read is an object of {sorted(READ_KEYS)}")
        if self.read.get("as") is not None and self.read["as"] not in READ_AS:
            raise DeclarationError(f"{where}: read.as is one of {sorted(READ_AS)}")
        if self.read.get("from", "server") != "server":
            raise DeclarationError(f"{where}: read.from is \"server\"")
        self.read_default = self.read["default"] if "default" in self.read else decl.get("default")
        self.default = decl.get("default")
        self.blank_is_none = bool(decl.get("blankIsNone", False))
        if self.blank_is_none and (self.kind != "text" or not self.nullable):
            raise DeclarationError(f"{where}: blankIsNone is for nullable text columns")
        self.form_key = decl.get("formKey") or self.field
        self.required = (not self.nullable and not self.sql_default and not self.client_uuid
                         and not self.auto_increment)

    @property
    def sql_type(self):
        return KINDS[self.kind][0]

    @property
    def converted(self):
        return self.kind in ("enum", "taxBreakdown", "images")

    @property
    def value_type(self):
        return self.enum if self.kind == "enum" else KINDS[self.kind][1]

    @property
    def field_type(self):
        return f"std::optional<{self.value_type}>" if self.nullable else self.value_type

    def definition(self):
        text = f'"{self.name}" {self.sql_type} {"NULL" if self.nullable else "NOT NULL"}'
        if self.sql_default:
            text += " DEFAULT " + self.sql_default
        if self.constraint:
            text += " " + self.constraint
        return text


class Table:
    def __init__(self, decl, source):
        unknown = set(decl) - TABLE_KEYS
        if unknown:
            raise DeclarationError(f"{source}: unknown table keys {sorted(unknown)}")
        if "table" not in decl or "columns" not in decl:
            raise DeclarationError(f"{source}: a table needs table and columns")
        self.name = decl["table"]
        self.columns = [Column(self.name, c) for c in decl["columns"]]
        names = [c.name for c in self.columns]
        if len(set(names)) != len(names):
            raise DeclarationError(f"{self.name}: duplicate column names")
        self.upper = camel(self.name, upper_first=True)
        self.row = decl.get("row") or singular(self.upper)
        companion = decl.get("companion", True)
        self.companion = (companion if isinstance(companion, str) else self.upper + "Companion") if companion else ""
        self.getter = decl.get("getter") or camel(self.name)
        self.description = decl.get("description") or self.upper + "Table"
        self.from_json = bool(decl.get("fromJson", True))
        self.whole_row_writes = bool(decl.get("wholeRowWrites", False))
        self.wire = self.wire_members(decl.get("wire", False))
        # A wire form without members given by the caller is also written as text.
        self.wire_as_text = self.wire is not None and all(kind == "column" for kind, _ in self.wire)
        # Rows read back by id for the change log are written straight from the result.
        self.wire_from_result = self.wire_as_text and bool(self.wire) and "id" in names
        self.reader = decl.get("reader")
        if self.reader is not None and (self.wire is None or self.companion == ""):
            raise DeclarationError(f"{self.name}: a reader reads the wire form into the value set")
        self.auto_key = any(c.auto_increment for c in self.columns)
        key = decl.get("primaryKey", ["id"])
        for k in key:
            if k not in names:
                raise DeclarationError(f"{self.name}: primary key column {k} is not declared")
        self.primary_key = [] if self.auto_key else [names.index(k) for k in key]
        self.has_rowid = not self.auto_key
        self.form = self.column_list(decl.get("form", []), "form")
        self.view = self.column_list(decl.get("view", []), "view")
        self.exports = self.export_lists(decl.get("exports", {}))

    def column_list(self, names, what):
        by_name = {c.name: c for c in self.columns}
        if not isinstance(names, list) or any(n not in by_name for n in names) or len(set(names)) != len(names):
            raise DeclarationError(f"{self.name}: {what} is a list of distinct column names")
        return [by_name[n] for n in names]

    def export_lists(self, exports):
        """Each export's cells in order: (Column or given name, header, cell style)."""
        by_name = {c.name: c for c in self.columns}
        lists = {}
        for name, entries in exports.items():
            cells = []
            for entry in entries:
                where = f"{self.name}: export {name}"
                if not isinstance(entry, dict) or set(entry) - {"column", "given", "header", "message", "as"}:
                    raise DeclarationError(f"{where}: a cell is {{column or given, header or message, as}}")
                if ("column" in entry) == ("given" in entry) or ("header" in entry) == ("message" in entry):
                    raise DeclarationError(f"{where}: a cell names a column or a given value, and a header or a message")
                if "column" in entry and entry["column"] not in by_name:
                    raise DeclarationError(f"{where}: {entry['column']} is not a column")
                if entry.get("as") not in (None, "stockQuantity"):
                    raise DeclarationError(f"{where}: a cell's as is \"stockQuantity\"")
                source = by_name[entry["column"]] if "column" in entry else entry["given"]
                header = ("message", entry["message"]) if "message" in entry else ("text", entry["header"])
                cells.append((source, header, entry.get("as")))
            lists[name] = cells
        return lists

    def wire_members(self, wire):
        """The wire form's members in order: ("column", Column) or ("given", name)."""
        if wire is False:
            return None
        if wire is True:
            return [("column", c) for c in self.columns]
        if not isinstance(wire, list):
            raise DeclarationError(f"{self.name}: wire is true or a list of members")
        by_name = {c.name: c for c in self.columns}
        members = []
        for entry in wire:
            if isinstance(entry, str):
                if entry not in by_name:
                    raise DeclarationError(f"{self.name}: wire member {entry} is not a column")
                members.append(("column", by_name[entry]))
            elif isinstance(entry, dict) and set(entry) == {"given"}:
                members.append(("given", entry["given"]))
            else:
                raise DeclarationError(f"{self.name}: a wire member is a column name or {{\"given\": name}}")
        keys = [m.field if kind == "column" else m for kind, m in members]
        if len(set(keys)) != len(keys):
            raise DeclarationError(f"{self.name}: duplicate wire members")
        return members

    def wire_params(self):
        """The wire writer's parameters: the given members, then the images flag."""
        params = [f"nlohmann::ordered_json {m}" for kind, m in self.wire if kind == "given"]
        if any(kind == "column" and m.kind == "images" for kind, m in self.wire):
            params.append("bool includeImages")
        return params

    @property
    def info_fn(self):
        return self.getter + "TableInfo"

    def create_body(self):
        parts = [c.definition() for c in self.columns]
        body = ", ".join(parts)
        if self.primary_key:
            body += ", PRIMARY KEY (" + ", ".join(f'"{self.columns[i].name}"' for i in self.primary_key) + ")"
        return body

    def create_statement(self):
        return f'CREATE TABLE IF NOT EXISTS "{self.name}" ({self.create_body()});'


def load_file(path):
    with open(path, encoding="utf-8") as f:
        try:
            decl = json.load(f)
        except json.JSONDecodeError as e:
            raise DeclarationError(f"{path}: {e}")
    decls = decl["tables"] if isinstance(decl, dict) and "tables" in decl else [decl]
    return [Table(d, path) for d in decls]


HEADER_TOP = "// SPDX-License-Identifier: MIT\n// Generated by data/tables/generate_tables.py from {source}. Do not edit.\n"


ROW_METHODS = """
  /// Every field equal, in column order (reals numerically, date-times by
  /// instant and holding, images by list identity).
  bool operator==(const {row}& other) const noexcept;
  std::size_t hash() const noexcept;
  /// "{row}(field: value, ...)".
  std::string toString() const;
  /// The row JSON: every field under its name, in column order.
  nlohmann::ordered_json toJson() const;
  /// Reads a result row (columns under "<prefix>.<column>" when a prefix is given).
  /// @throw std::invalid_argument for NULL in a non-nullable column or an unknown enumeration name
  static {row} fromRow(const sqlite::QueryRow& row, std::string_view prefix = {{}});
"""

def gen_companion_decl(t):
    out = [f"\n/// The value set of `{t.name}`: each column absent or given.\n", f"struct {t.companion} {{\n"]
    for c in t.columns:
        out.append(f"  ColumnValue<{c.field_type}> {c.member}{{}};\n")
    if t.has_rowid:
        out.append("  /// SQLite's row id: never given, never written.\n  ColumnValue<std::int64_t> rowid{};\n")
    req = [c for c in t.columns if c.required]
    params = "".join(f"{c.field_type} {c.member}, " for c in req)
    out.append(f"\n  /// Every column given, from the row; leave out what the write keeps.\n"
               f"  static {t.companion} of(const {t.row}& row);\n")
    out.append(f"\n  /// The insert form: the required columns as plain values, the rest from `rest`.\n"
               f"  static {t.companion} insert({params}{t.companion} rest);\n")
    if req:
        out.append(f"  static {t.companion} insert({params[:-2]});\n")
    out.append("  /// The given columns, converted, in column order.\n  ColumnValues toColumns() const;\n")
    out.append(f"  /// \"{t.companion}(field: Value(...), ...)\".\n  std::string toString() const;\n")
    out.append(f"  bool operator==(const {t.companion}&) const = default;\n}};\n")
    return "".join(out)


def gen_description_decl(t):
    out = [f"\n/// The description of `{t.name}` held by the database (`db.{t.getter}()`).\n",
           f"class {t.description} : public TableDescription {{\n public:\n  using Row = {t.row};\n"]
    if t.companion:
        out.append(f"  using Companion = {t.companion};\n")
    out.append(f"  explicit {t.description}(JobRunner* database, std::string alias = {{}})\n"
               f"      : TableDescription(database, {t.info_fn}(), std::move(alias)) {{}}\n"
               f"  /// A copy under another name (\"excluded\" in an upsert).\n"
               f"  {t.description} createAlias(std::string alias) const {{ return {t.description}(attachedDatabase(), std::move(alias)); }}\n"
               f"  Row map(const sqlite::QueryRow& row, std::string_view prefix = {{}}) const {{ return Row::fromRow(row, prefix); }}\n")
    if t.companion:
        out.append(f"\n  Task<std::int64_t> insert(const {t.companion}& values, InsertMode mode = InsertMode::plain) const;\n"
                   f"  Task<bool> replace(const {t.companion}& values) const;\n"
                   f"  Task<int> update(const {t.companion}& values, std::string where, std::vector<sqlite::SqlValue> whereArgs = {{}}) const;\n")
    if t.whole_row_writes:
        out.append(f"\n  Task<std::int64_t> insertRow(const {t.row}& row, InsertMode mode = InsertMode::plain, bool nullToAbsent = false) const;\n"
                   f"  Task<bool> replaceRow(const {t.row}& row, bool nullToAbsent = false) const;\n")
    out.append("};\n")
    return "".join(out)




def header_includes(tables):
    inc = {"<cstdint>", "<optional>", "<string>", "<string_view>", "<functional>", "<vector>", "<nlohmann/json_fwd.hpp>",
           '"core/async/task.h"', '"core/values/column_value.h"', '"data/tables/column_values.h"',
           '"data/tables/table_info.h"', '"data/tables/table_description.h"', '"data/sqlite/query_row.h"'}
    enums = set()
    for t in tables:
        for c in t.columns:
            if c.kind == "dateTime":
                inc.add('"data/types/date_time.h"')
            elif c.kind == "blob":
                inc.add('"data/types/bytes.h"')
            elif c.kind == "enum":
                enums.add(c.enum)
            elif c.kind == "taxBreakdown":
                inc.add('"data/types/sale_tax_breakdown.h"')
            elif c.kind == "images":
                inc.add('"data/converters/images_list_converter.h"')
    for e in enums:
        inc.add(f'"data/enums/{snake_of(e)}.h"')
    system = sorted(i for i in inc if i.startswith("<"))
    local = sorted(i for i in inc if i.startswith('"'))
    return "".join(f"#include {i}\n" for i in system) + "\n" + "".join(f"#include {i}\n" for i in local)


def source_includes(tables):
    inc = {'"data/tables/row_support.h"'}
    system = sorted(i for i in inc if i.startswith("<"))
    local = sorted(i for i in inc if i.startswith('"'))
    return "".join(f"#include {i}\n" for i in system) + "\n" + "".join(f"#include {i}\n" for i in local)


def gen_header(tables, source):
    out = [HEADER_TOP.format(source=source), "#pragma once\n\n", header_includes(tables), "\nnamespace tarvex {\n"]
    for t in tables:
        out.append(f"\n/// The declaration of `{t.name}`: columns, key, CREATE body, write rules.\n")
        out.append(f"const TableInfo& {t.info_fn}();\n\n")
        out.append(f"/// One row of `{t.name}`, fields in column order.\n")
        out.append(f"struct {t.row} {{\n")
        for c in t.columns:
            out.append(f"  {c.field_type} {c.member}{{}};\n")
        out.append(ROW_METHODS.format(row=t.row))
        if not t.from_json:
            out.append("  // No fromJson: rows of this table are never built from row JSON.\n")
        else:
            out.append(f"  /// Builds a row from its row JSON. @throw std::invalid_argument, std::out_of_range\n"
                       f"  static {t.row} fromJson(const nlohmann::ordered_json& json);\n")
        if t.wire is not None:
            out.append("  /// The wire form: the declared members in order, each present (null when\n"
                       "  /// the row has none), date-times as local ISO 8601 text, enumerations by name.\n"
                       f"  nlohmann::ordered_json toWire({', '.join(t.wire_params())}) const;\n")
            if t.wire_as_text:
                out.append("  /// The wire form as compact JSON text, appended to `out`: what\n"
                           "  /// compactJson(toWire()) writes, without building the tree.\n"
                           f"  void appendWire({', '.join(['std::string& out'] + t.wire_params())}) const;\n")
            if t.wire_from_result:
                out.append("  /// The row of the bound id, its wire members' columns in their order.\n"
                           f"  static constexpr std::string_view kWireSelectById =\n"
                           f"      {cpp_string(wire_select_by_id(t))};\n"
                           "  /// The wire text of the current row of a kWireSelectById result: what\n"
                           "  /// appendWire writes of the row fromRow reads there, without the row.\n"
                           f"  static void appendWireOfResult({', '.join(['std::string& out', 'const sqlite::Statement& result'] + t.wire_params())});\n")
        if t.whole_row_writes:
            out.append("  /// Every column, for writing the row whole; a null field is written as NULL\n"
                       "  /// unless `nullToAbsent` leaves it out.\n"
                       "  ColumnValues toColumns(bool nullToAbsent = false) const;\n")
        out.append("};\n")
        if t.companion:
            out.append(gen_companion_decl(t))
        out.append(gen_description_decl(t))
    out.append("\n}  // namespace tarvex\n")
    for t in tables:
        out.append(f"\ntemplate <>\nstruct std::hash<tarvex::{t.row}> {{\n"
                   f"  std::size_t operator()(const tarvex::{t.row}& row) const noexcept {{ return row.hash(); }}\n}};\n")
    return "".join(out)


def gen_source(tables, source, header_name):
    out = [HEADER_TOP.format(source=source), f'#include "data/tables/{header_name}.h"\n\n', source_includes(tables),
           "\nnamespace tarvex {\nnamespace {\n"]
    for t in tables:
        p = t.upper
        out.append(f"\nconstexpr ColumnInfo k{p}Columns[] = {{\n")
        for c in t.columns:
            out.append(
                f"    {{{cpp_string(c.name)}, {cpp_string(c.field)}, ColumnKind::{KINDS[c.kind][2]}, "
                f"{str(c.nullable).lower()}, {cpp_string(c.sql_default)}, {cpp_string(c.constraint)}, "
                f"{str(c.client_uuid).lower()}, {str(c.auto_increment).lower()}, {cpp_string(c.definition())}, "
                f"{str(c.hidden_in_text).lower()}, {str(c.default_now).lower()}}},\n")
        out.append("};\n")
        out.append(f"constexpr ColumnRule k{p}Rules[] = {{\n")
        for c in t.columns:
            fields = [f".sqlName = {cpp_string(c.name)}", f".fieldName = {cpp_string(c.field)}"]
            if c.nullable:
                fields.append(".nullable = true")
            if c.required:
                fields.append(".requiredOnInsert = true")
            if c.converted:
                fields.append(".converted = true")
            if c.min_length is not None:
                fields.append(f".minLength = {int(c.min_length)}")
            if c.max_length is not None:
                fields.append(f".maxLength = {int(c.max_length)}")
            out.append("    {" + ", ".join(fields) + "},\n")
        out.append("};\n")
        if t.primary_key:
            out.append(f"constexpr std::size_t k{p}Key[] = {{{', '.join(str(i) for i in t.primary_key)}}};\n")
        key_span = f"k{p}Key" if t.primary_key else "{}"
        out.append(
            f"constexpr TableInfo k{p}Info{{{cpp_string(t.name)}, {cpp_string(t.row)}, {cpp_string(t.companion)}, "
            f"{cpp_string(t.description)}, {cpp_string(t.getter)}, k{p}Columns, k{p}Rules, {key_span},\n"
            f"    {cpp_string(t.create_body())},\n    {str(t.has_rowid).lower()}}};\n")
    out.append("\n}  // namespace\n")
    for t in tables:
        out.append(f"\nconst TableInfo& {t.info_fn}() {{ return k{t.upper}Info; }}\n")
        out.append(gen_row_functions(t))
    out.append("\n}  // namespace tarvex\n")
    return "".join(out)


READ_METHOD = {"text": "text", "integer": "integer", "real": "real", "boolean": "boolean", "dateTime": "dateTime",
               "blob": "blob", "taxBreakdown": "taxBreakdown", "images": "images"}


def read_call(c, reader_key):
    method = f"enumeration<{c.enum}>" if c.kind == "enum" else READ_METHOD[c.kind]
    call = f"r.{method}({cpp_string(reader_key)})"
    return call if c.nullable else f"r.required({call}, {cpp_string(reader_key)})"


def json_key(text, first):
    """The C++ literal that opens a member of a compact JSON object."""
    if any(c in text for c in '"\\') or any(ord(c) < 0x20 or ord(c) > 0x7e for c in text):
        raise DeclarationError(f"wire key {text!r}: only plain ASCII keys are written as text")
    return cpp_string(("{" if first else ",") + '"' + text + '":')


def gen_wire_text_writer(t):
    params = ["std::string& out"] + t.wire_params()
    out = [f"\nvoid {t.row}::appendWire({', '.join(params)}) const {{\n"]
    if not t.wire:
        out.append('  out += "{}";\n}\n')
        return "".join(out)
    for i, (kind, m) in enumerate(t.wire):
        if m.kind == "images":
            out.append(f"  appendWireImages(out, {json_key('imageCount', i == 0)}, {m.member}, includeImages);\n")
        else:
            out.append(f"  out += {json_key(m.field, i == 0)};\n")
            out.append(f"  appendWireValue(out, {m.member});\n")
    out.append("  out += '}';\n}\n")
    return "".join(out)


WIRE_CELL_METHOD = {"text": "text", "integer": "integer", "real": "real", "boolean": "boolean",
                    "dateTime": "dateTime", "taxBreakdown": "taxBreakdown"}


def wire_select_by_id(t):
    columns = ", ".join(f'"{m.name}"' for _, m in t.wire)
    return f'SELECT {columns} FROM "{t.name}" WHERE "id" = ?'


def gen_wire_result_writer(t):
    params = ["std::string& out", "const sqlite::Statement& result"] + t.wire_params()
    out = [f"\nvoid {t.row}::appendWireOfResult({', '.join(params)}) {{\n",
           f"  const WireCellWriter w(result, {cpp_string(t.name)}, out);\n"]
    for i, (_, m) in enumerate(t.wire):
        nullable = str(m.nullable).lower()
        if m.kind == "images":
            key = json_key('imageCount', i == 0)
            out.append(f"  w.images({i}, {cpp_string(m.name)}, {nullable}, {key}, includeImages);\n")
            continue
        out.append(f"  out += {json_key(m.field, i == 0)};\n")
        if m.kind == "enum":
            out.append(f"  w.enumeration<{m.enum}>({i}, {cpp_string(m.name)}, {nullable});\n")
        elif m.kind in WIRE_CELL_METHOD:
            out.append(f"  w.{WIRE_CELL_METHOD[m.kind]}({i}, {cpp_string(m.name)}, {nullable});\n")
        else:
            raise DeclarationError(f"{t.name}.{m.name}: a {m.kind} column has no wire text")
    out.append("  out += '}';\n}\n")
    return "".join(out)


def gen_wire_writer(t):
    params = t.wire_params()
    out = [f"\nnlohmann::ordered_json {t.row}::toWire({', '.join(params)}) const {{\n"]
    images = any(kind == "column" and m.kind == "images" for kind, m in t.wire)
    # An images column is one or two members: its count, then the pictures when asked for.
    count = f"{len(t.wire) + 1}" if images else f"{len(t.wire)}"
    out.append(f"  WireObject w({count});\n")
    for kind, m in t.wire:
        if kind == "given":
            out.append(f"  w.add({cpp_string(m)}, std::move({m}));\n")
        elif m.kind == "images":
            out.append(f"  w.addImages({m.member}, includeImages);\n")
        else:
            out.append(f"  w.add({cpp_string(m.field)}, wireValue({m.member}));\n")
    out.append("  return w.done();\n}\n")
    return "".join(out)


def gen_row_functions(t):
    row, cols = t.row, t.columns
    out = []
    # equality
    out.append(f"\nbool {row}::operator==(const {row}& other) const noexcept {{\n"
               f"  if (this == &other) return true;\n  return ")
    out.append(" &&\n         ".join(f"{c.member} == other.{c.member}" for c in cols))
    out.append(";\n}\n")
    # hash
    out.append(f"\nstd::size_t {row}::hash() const noexcept {{\n  HashBuilder h;\n")
    for c in cols:
        out.append(f"  h.add({c.member});\n")
    out.append("  return h.value();\n}\n")
    # text form
    out.append(f"\nstd::string {row}::toString() const {{\n  TextFormBuilder b({cpp_string(row)});\n")
    for c in cols:
        if c.hidden_in_text:
            continue
        out.append(f"  b.field({cpp_string(c.field)}, valueText({c.member}));\n")
    out.append("  return b.finish();\n}\n")
    # row JSON
    out.append(f"\nnlohmann::ordered_json {row}::toJson() const {{\n  Json json = Json::object();\n")
    for c in cols:
        out.append(f"  json[{cpp_string(c.field)}] = jsonValue({c.member});\n")
    out.append("  return json;\n}\n")
    if t.wire is not None:
        out.append(gen_wire_writer(t))
        if t.wire_as_text:
            out.append(gen_wire_text_writer(t))
        if t.wire_from_result:
            out.append(gen_wire_result_writer(t))
    if t.from_json:
        out.append(f"\n{row} {row}::fromJson(const nlohmann::ordered_json& json) {{\n"
                   f"  const JsonReader r(json, {cpp_string(row)});\n  {row} out;\n")
        for c in cols:
            out.append(f"  out.{c.member} = {read_call(c, c.field)};\n")
        out.append("  return out;\n}\n")
    if t.whole_row_writes:
        # A row without a nullable column has nothing to leave out.
        flag = "bool nullToAbsent" if any(c.nullable for c in cols) else "bool"
        out.append(f"\nColumnValues {row}::toColumns({flag}) const {{\n  ColumnValues values;\n"
                   f"  values.reserve({len(cols)});\n")
        for i, c in enumerate(cols):
            if c.nullable:
                out.append(f"  if (!nullToAbsent || {c.member}) values.push_back({{{i}, sqlValue({c.member}), {{}}}});\n")
            else:
                out.append(f"  values.push_back({{{i}, sqlValue({c.member}), {{}}}});\n")
        out.append("  return values;\n}\n")
    if t.companion:
        comp = t.companion
        req = [c for c in cols if c.required]
        params = ", ".join(f"{c.field_type} {c.member}" for c in req)
        out.append(f"\n{comp} {comp}::insert({params + ', ' if params else ''}{comp} rest) {{\n")
        for c in req:
            out.append(f"  rest.{c.member} = std::move({c.member});\n")
        out.append("  return rest;\n}\n")
        if req:
            out.append(f"\n{comp} {comp}::insert({params}) {{\n"
                       f"  return insert({', '.join('std::move(' + c.member + ')' for c in req)}, {comp}{{}});\n}}\n")
        out.append(f"\n{comp} {comp}::of(const {row}& row) {{\n  {comp} values;\n")
        for c in cols:
            out.append(f"  values.{c.member} = row.{c.member};\n")
        out.append("  return values;\n}\n")
        # Room for every column and the id a client default may add: no regrowth.
        out.append(f"\nColumnValues {comp}::toColumns() const {{\n  ColumnValues values;\n"
                   f"  values.reserve({len(cols)});\n")
        for i, c in enumerate(cols):
            out.append(f"  addGiven(values, {i}, {c.member});\n")
        out.append("  return values;\n}\n")
        out.append(f"\nstd::string {comp}::toString() const {{\n  TextFormBuilder b({cpp_string(comp)});\n")
        for c in cols:
            if not c.hidden_in_text:
                out.append(f"  b.field({cpp_string(c.field)}, columnValueText({c.member}));\n")
        if t.has_rowid:
            out.append('  b.field("rowid", columnValueText(rowid));\n')
        out.append("  return b.finish();\n}\n")
        d = t.description
        out.append(f"\nTask<std::int64_t> {d}::insert(const {comp}& values, InsertMode mode) const {{\n"
                   f"  return insertChecked(values.toColumns(), mode, [&] {{ return values.toString(); }});\n}}\n"
                   f"\nTask<bool> {d}::replace(const {comp}& values) const {{\n"
                   f"  return replaceChecked(values.toColumns(), [&] {{ return values.toString(); }});\n}}\n"
                   f"\nTask<int> {d}::update(const {comp}& values, std::string where, std::vector<sqlite::SqlValue> whereArgs) const {{\n"
                   f"  return updateChecked(values.toColumns(), std::move(where), std::move(whereArgs),\n"
                   f"                       [&] {{ return values.toString(); }});\n}}\n")
    if t.whole_row_writes:
        d = t.description
        out.append(f"\nTask<std::int64_t> {d}::insertRow(const {row}& row, InsertMode mode, bool nullToAbsent) const {{\n"
                   f"  return insertChecked(row.toColumns(nullToAbsent), mode, [&] {{ return row.toString(); }});\n}}\n"
                   f"\nTask<bool> {d}::replaceRow(const {row}& row, bool nullToAbsent) const {{\n"
                   f"  return replaceChecked(row.toColumns(nullToAbsent), [&] {{ return row.toString(); }});\n}}\n")
    # result row
    out.append(f"\n{row} {row}::fromRow(const sqlite::QueryRow& row, std::string_view prefix) {{\n"
               f"  const ColumnReader r(row, prefix, {cpp_string(t.name)});\n  {row} out;\n")
    for c in cols:
        out.append(f"  out.{c.member} = {read_call(c, c.name)};\n")
    out.append("  return out;\n}\n")
    return "".join(out)


def gen_registry(tables_by_file, order):
    declared = {}
    for header, tables in tables_by_file:
        for t in tables:
            if t.name in declared:
                raise DeclarationError(f"table {t.name} is declared twice")
            declared[t.name] = (header, t)
    missing = sorted(set(declared) - set(order))
    if missing:
        raise DeclarationError(f"declared tables missing from create_order.txt: {missing}")
    ordered = [declared[name] for name in order if name in declared]
    h = [HEADER_TOP.format(source="create_order.txt"), "#pragma once\n\n#include <span>\n\n",
         '#include "data/tables/table_info.h"\n\n', "namespace tarvex {\n\n",
         "/// The declared tables in their binding create order (referenced tables first).\n",
         "std::span<const TableInfo* const> allTableInfos();\n\n",
         "/// The declared table of that SQL name, or nullptr.\n",
         "const TableInfo* findTableInfo(std::string_view sqlName);\n\n", "}  // namespace tarvex\n"]
    c = [HEADER_TOP.format(source="create_order.txt"), '#include "data/tables/all_tables.h"\n\n']
    for header in sorted({hd for hd, _ in ordered}):
        c.append(f'#include "data/tables/{header}.h"\n')
    c.append("\nnamespace tarvex {\n\nstd::span<const TableInfo* const> allTableInfos() {\n")
    if ordered:
        c.append("  static const TableInfo* const tables[] = {\n")
        for _, t in ordered:
            c.append(f"      &{t.info_fn}(),\n")
        c.append("  };\n  return tables;\n}\n")
    else:
        c.append("  return {};\n}\n")
    c.append("\nconst TableInfo* findTableInfo(std::string_view sqlName) {\n"
             "  for (const TableInfo* table : allTableInfos()) {\n"
             "    if (table->sqlName == sqlName) return table;\n  }\n  return nullptr;\n}\n")
    c.append("\n}  // namespace tarvex\n")
    fwd = [HEADER_TOP.format(source="create_order.txt"), "#pragma once\n\nnamespace tarvex {\n\n"]
    for _, t in ordered:
        fwd.append(f"class {t.description};\n")
    fwd.append("\n}  // namespace tarvex\n")
    inc = [HEADER_TOP.format(source="create_order.txt"),
           "// Included inside class AppDatabase: one getter per declared table, in create order.\n"]
    for _, t in ordered:
        inc.append(f"{t.description}& {t.getter}();\n")
    inc.append("/// Every table description, in create order.\n"
               "std::vector<TableDescription*> allTables();\n"
               "/// The schema's entities: the tables, since it declares nothing else.\n"
               "std::vector<TableDescription*> allSchemaEntities() { return allTables(); }\n")
    gc = [HEADER_TOP.format(source="create_order.txt"), '#include "data/database/app_database.h"\n']
    for header in sorted({hd for hd, _ in ordered}):
        gc.append(f'#include "data/tables/{header}.h"\n')
    gc.append("\nnamespace tarvex {\n")
    for _, t in ordered:
        gc.append(f"\n{t.description}& AppDatabase::{t.getter}() {{ return table<{t.description}>(); }}\n")
    gc.append("\nstd::vector<TableDescription*> AppDatabase::allTables() {\n  return {")
    gc.append(", ".join(f"&{t.getter}()" for _, t in ordered))
    gc.append("};\n}\n")
    gc.append("\n}  // namespace tarvex\n")
    return "".join(h), "".join(c), "".join(fwd), "".join(inc), "".join(gc)



# ---- Entity readers (network/sync/entity_readers.h) -----------------------------

def enum_member(name):
    return name + "_" if name in CPP_KEYWORDS else name


def literal(c, value, where):
    """The C++ literal of a read default of the column's kind."""
    if c.kind == "text":
        if not isinstance(value, str):
            raise DeclarationError(f"{where}: a text read default is a string")
        return cpp_string(value)
    if c.kind in ("real", "integer"):
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise DeclarationError(f"{where}: a number read default is a number")
        return repr(float(value)) if c.kind == "real" else str(int(value))
    if c.kind == "boolean":
        if not isinstance(value, bool):
            raise DeclarationError(f"{where}: a boolean read default is true or false")
        return "true" if value else "false"
    if c.kind == "enum":
        if not isinstance(value, str):
            raise DeclarationError(f"{where}: an enumeration read default names its member")
        return f"{c.enum}::{enum_member(value)}"
    raise DeclarationError(f"{where}: kind {c.kind} takes no read default")


def read_expression(t, c, key):
    """How the reader reads the column from the data under `key` (a C++ expression)."""
    where = f"{t.name}.{c.name}"
    how = c.read.get("as")
    default = c.read_default
    if c.kind == "text":
        if c.nullable:
            return f"optionalText(data, {key})"
        if default is not None:
            return f"textOr(data, {key}, {literal(c, default, where)})"
        return f"requiredText(data, {key})"
    if c.kind == "real":
        if c.nullable:
            return f"optionalNumber(data, {key})"
        if how == "required":
            return f"presentNumber(data, {key})"
        return f"numberOr(data, {key}, {literal(c, default if default is not None else 0, where)})"
    if c.kind == "integer":
        whole = how == "whole"
        if c.nullable:
            return f"{'optionalWholeNumber' if whole else 'optionalInteger'}(data, {key})"
        fallback = literal(c, default if default is not None else 0, where)
        return f"{'wholeNumberOr' if whole else 'integerOr'}(data, {key}, {fallback})"
    if c.kind == "boolean":
        if default is None:
            raise DeclarationError(f"{where}: a boolean reads with a default")
        return f"flagOr(data, {key}, {literal(c, default, where)})"
    if c.kind == "dateTime":
        if how == "now":
            return "std::optional<DateTime>(reading.now)" if c.nullable else "reading.now"
        if c.nullable:
            return f"optionalStrictDate(data, {key})"
        if how == "strict":
            return f"optionalStrictDate(data, {key}).value_or(reading.now)"
        if how == "lenient":
            return f"syncDateOr(data, {key}, reading.now)"
        if how == "required" or not c.sql_default:
            return f"requiredDateOf(data, {key}, reading)"
        return f"statedDateOf(data, {key}, reading)"
    if c.kind == "enum":
        if default is None:
            raise DeclarationError(f"{where}: an enumeration reads with a default member")
        if how == "name":
            fallback = literal(c, default, where)
            return (f"reading.fromServer() ? enumByNameOr(data, {key}, {fallback})"
                    f" : memberOr(data, {key}, {fallback})")
        parse = c.enum[:1].lower() + c.enum[1:] + "FromDbValue"
        return f"enumOf(data, {key}, {literal(c, default, where)}, reading, {parse})"
    if c.kind == "taxBreakdown" and c.nullable:
        return f"optionalTaxBreakdown(data, {key})"
    if c.kind == "images":
        return "imagesFromUpsert(data)"
    raise DeclarationError(f"{where}: no reader reads a {c.kind} column")


def reader_signature(t):
    return f"{t.companion} {t.reader}(const Json& data, std::string id, const EntityReading& reading)"


def gen_reader(t):
    out = [f"\n{reader_signature(t)} {{\n  {t.companion} values;\n  values.id = std::move(id);\n"]
    on_wire = {c.name for kind, c in t.wire if kind == "column"}
    for c in t.columns:  # in column order, as the value set's fields
        if c.name not in on_wire or c.name == "id":
            continue
        names = [c.field] + list(c.read.get("keys", []))
        key = cpp_string(names[0]) if len(names) == 1 else \
            "heldKeyOf(data, {" + ", ".join(cpp_string(n) for n in names) + "})"
        conditions = []
        if c.read.get("from") == "server":
            conditions.append("reading.fromServer()")
        if c.read.get("given"):
            given = " || ".join(f"hasKey(data, {cpp_string(n)})" for n in names)
            conditions.append(f"({given})" if len(names) > 1 and conditions else given)
        line = f"values.{c.member} = {read_expression(t, c, key)};"
        if conditions:
            out.append(f"  if ({' && '.join(conditions)}) {line}\n")
        else:
            out.append(f"  {line}\n")
    out.append("  return values;\n}\n")
    text = "".join(out)
    if "reading" not in text[text.index("{"):]:  # a reader whose every column reads alike from both ends
        text = text.replace("const EntityReading& reading)", "const EntityReading&)", 1)
    return text


def gen_readers(tables):
    readers = [(header, t) for header, t in tables if t.reader]
    top = HEADER_TOP.format(source="data/tables/*.json")
    headers = sorted({f'"data/tables/{header}.h"' for header, t in readers})
    h = [top, "#pragma once\n", "// The entity readers declared by the tables (\"reader\"): each reads the\n",
         "// value set that the entity's wire form states, key by key (README.md of data/tables).\n\n",
         "#include <string>\n\n", '#include "core/values/value_type.h"\n']
    h += [f"#include {i}\n" for i in headers]
    h.append('#include "network/sync/entity_reading.h"\n\nnamespace tarvex::entity_data {\n\n')
    for _, t in readers:
        h.append(reader_signature(t) + ";\n")
    h.append("\n}  // namespace tarvex::entity_data\n")
    enums = sorted({c.enum for _, t in readers for c in t.columns if c.kind == "enum"})
    c = [top, '#include "network/sync/entity_readers.h"\n\n#include <optional>\n#include <utility>\n\n']
    c += [f'#include "data/enums/{snake_of(e)}.h"\n' for e in enums]
    c.append("\nnamespace tarvex::entity_data {\n\nusing namespace entity_reading;\n")
    for _, t in readers:
        c.append(gen_reader(t))
    c.append("\n}  // namespace tarvex::entity_data\n")
    return "".join(h), "".join(c)


# ---- Field lists of forms, view models and exports -----------------------------

def list_base(t):
    return t.name


def held_type(c):
    """The type a form or a view model holds the column in."""
    if c.blank_is_none:
        return "std::string"
    if c.kind == "images":
        return "std::optional<std::vector<PlatformImage>>"
    return c.field_type


def held_default(c):
    """The C++ literal of what a form or view model holds of the column by default."""
    if c.kind == "boolean":
        return "true" if c.default is True else "false"
    if c.kind == "real":
        return repr(float(c.default or 0))
    if c.kind == "integer":
        return str(int(c.default or 0))
    return cpp_string(c.default or "")


def held_initializer(c):
    if c.nullable or c.blank_is_none or c.kind not in ("boolean", "real", "integer"):
        return "{}"
    return f" = {held_default(c)}"


def gen_members(t, columns, what):
    out = [HEADER_TOP.format(source=f"data/tables/{t.name}.json"),
           f"// Included inside the {what}: the declared columns it holds, in order.\n"]
    for c in columns:
        note = "  // blank for none" if c.blank_is_none else ""
        out.append(f"{held_type(c)} {c.member}{held_initializer(c)};{note}\n")
    return "".join(out)


def gen_form_keys(t):
    out = [HEADER_TOP.format(source=f"data/tables/{t.name}.json"),
           "// Included inside the form's state holder: the name of each column's control.\n"]
    for c in t.form:
        out.append(f"static constexpr const char* k{c.form_key[:1].upper()}{c.form_key[1:]} = {cpp_string(c.form_key)};\n")
    return "".join(out)


CONTROL_TYPE = {"text": "std::string", "real": "double", "integer": "long long", "boolean": "bool",
                "images": "std::vector<PlatformImage>"}


def control_read(c):
    if c.kind not in CONTROL_TYPE:
        raise DeclarationError(f"{c.name}: no form control holds a {c.kind} column")
    read = f"form.template controlAs<{CONTROL_TYPE[c.kind]}>({cpp_string(c.form_key)})->value()"
    if c.nullable and not c.blank_is_none:
        return read
    value = f"{read}.value_or({held_default(c)})"
    return f"static_cast<std::int64_t>({value})" if c.kind == "integer" else value


def row_from_held(c, source):
    if c.blank_is_none:
        return f"normalizeOptionalCode({source})"
    return source


def held_from_row(c, source):
    if c.blank_is_none:
        return f'{source}.value_or("")'
    if c.kind == "images":
        return (f"includeImages && {source} && !{source}->empty()"
                f" ? std::optional(PlatformImage::fromBytesList(*{source})) : std::nullopt")
    return source


def gen_lists_header(t):
    row = t.row
    out = [HEADER_TOP.format(source=f"data/tables/{t.name}.json"), "#pragma once\n",
           f"// The columns of `{t.name}` that its form (\"form\") and its view model (\"view\")\n"
           f"// hold, each list in its declared order; the holders include\n"
           f"// {list_base(t)}_form_members.inc and {list_base(t)}_view_members.inc.\n\n"
           "#include <cstdint>\n#include <optional>\n#include <string>\n#include <tuple>\n#include <vector>\n\n",
           f'#include "data/tables/{t.name}.h"\n']
    if any(c.blank_is_none for c in t.form + t.view):
        out.append('#include "data/utils/optional_code.h"\n')
    if any(c.kind == "images" for c in t.form + t.view):
        out.append('#include "repositories/images/platform_image.h"\n')
    out.append(f"\nnamespace tarvex::{list_base(t)}_lists {{\n")
    if t.form:
        out.append("\n/// The form's values, in form order.\ntemplate <class Form>\nauto formFields(const Form& form) {\n"
                   f"  return std::tie({', '.join('form.' + c.member for c in t.form)});\n}}\n")
        out.append("\n/// Every form value from one holder of them to another.\ntemplate <class From, class To>\n"
                   "void copyFormFields(const From& from, To& to) {\n")
        for c in t.form:
            out.append(f"  to.{c.member} = from.{c.member};\n")
        out.append("}\n")
        out.append(f"\n/// The form's values into the row; pictures only when the form gives a list.\n"
                   f"template <class Form>\nvoid applyForm(const Form& form, {row}& row) {{\n")
        for c in t.form:
            if c.kind == "images":
                out.append(f"  if (form.{c.member}) row.{c.member} = imageListOf(*form.{c.member});\n")
            else:
                out.append(f"  row.{c.member} = {row_from_held(c, 'form.' + c.member)};\n")
        out.append("}\n")
        out.append("\n/// The form's values as its controls hold them; an empty control reads as the column's default.\n"
                   "template <class Controls, class Form>\nvoid readFormControls(const Controls& form, Form& values) {\n")
        for c in t.form:
            out.append(f"  values.{c.member} = {control_read(c)};\n")
        out.append("}\n")
    if t.view:
        images = any(c.kind == "images" for c in t.view)
        out.append(f"\n/// The view model's columns from the row{'; pictures only with includeImages' if images else ''}.\n"
                   f"template <class View>\nvoid fillView(const {row}& row, View& view{', bool includeImages' if images else ''}) {{\n")
        for c in t.view:
            out.append(f"  view.{c.member} = {held_from_row(c, 'row.' + c.member)};\n")
        out.append("}\n")
        out.append("\n/// The view model's columns, in view order.\ntemplate <class View>\nauto viewFields(const View& view) {\n"
                   f"  return std::tie({', '.join('view.' + c.member for c in t.view)});\n}}\n")
    out.append(f"\n}}  // namespace tarvex::{list_base(t)}_lists\n")
    return "".join(out)


def export_cell(source, style):
    if isinstance(source, str):
        return f"std::move({source})"
    c = source
    value = f"row.{c.member}"
    if style == "stockQuantity":
        return f"formatStockQuantity({value})"
    if c.kind == "text":
        return f"exportTextCell({value})" if c.nullable else value
    if c.kind == "boolean":
        return f"exportTruthCell({value})"
    if c.kind == "enum":
        return f"label({value})"
    if c.kind == "dateTime":
        return f"exportDateCell({value})"
    if c.kind in ("real", "integer") and not c.nullable:
        return value
    raise DeclarationError(f"{c.name}: no export cell writes a {'nullable ' if c.nullable else ''}{c.kind} column")


def gen_exports_header(tables):
    top = HEADER_TOP.format(source="data/tables/*.json")
    out = [top, "#pragma once\n", "// The exported columns that the tables declare (\"exports\"): each export's\n",
           "// headers and the cells of one row, in the declared order.\n\n",
           "#include <string>\n#include <utility>\n#include <vector>\n\n",
           '#include "core/l10n/app_localizations.h"\n#include "core/printing/export_table.h"\n']
    out += [f'#include "data/tables/{header}.h"\n' for header, t in tables if t.exports]
    out.append('#include "presentation/data_management/export_values.h"\n'
               '#include "presentation/formatting/stock_quantity_format.h"\n\nnamespace tarvex {\n')
    for _, t in tables:
        for name, cells in t.exports.items():
            out.append(f"\n/// The headers of the {name} export.\n"
                       f"inline std::vector<std::string> {name}ExportHeaders(const AppLocalizations& l10n) {{\n  return {{")
            heads = [f"std::string(l10n.{text}())" if kind == "message" else cpp_string(text)
                     for _, (kind, text), _ in cells]
            if not any(kind == "message" for _, (kind, _), _ in cells):
                out[-1] = out[-1].replace("const AppLocalizations& l10n", "const AppLocalizations&")
            out.append(", ".join(heads) + "};\n}\n")
            given = [f"ExportValue {source}" for source, _, _ in cells if isinstance(source, str)]
            out.append(f"\n/// One row of the {name} export, from a row of `{t.name}` or a holder of its fields.\n"
                       f"template <class Row>\nExportRow {name}ExportRow({', '.join(['const Row& row'] + given)}) {{\n"
                       f"  return {{{', '.join(export_cell(source, style) for source, _, style in cells)}}};\n}}\n")
    out.append("\n}  // namespace tarvex\n")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["table", "registry", "readers", "lists", "exports", "print-create"])
    parser.add_argument("--out")
    parser.add_argument("--order")
    parser.add_argument("--database-out", help="registry: where the database's table getters go")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    try:
        if args.mode == "print-create":
            for path in args.files:
                for t in load_file(path):
                    print(t.create_statement())
            return 0
        os.makedirs(args.out, exist_ok=True)
        if args.mode == "readers":
            by_file = [(os.path.splitext(os.path.basename(p))[0], t) for p in args.files for t in load_file(p)]
            h, c = gen_readers(by_file)
            write_if_changed(os.path.join(args.out, "entity_readers.h"), h)
            write_if_changed(os.path.join(args.out, "entity_readers.cc"), c)
        elif args.mode == "lists":
            for path in args.files:
                for t in load_file(path):
                    base = list_base(t)
                    write_if_changed(os.path.join(args.out, base + "_form_members.inc"),
                                     gen_members(t, t.form, "form's values"))
                    write_if_changed(os.path.join(args.out, base + "_form_keys.inc"), gen_form_keys(t))
                    write_if_changed(os.path.join(args.out, base + "_view_members.inc"),
                                     gen_members(t, t.view, "view model"))
                    write_if_changed(os.path.join(args.out, base + "_lists.h"), gen_lists_header(t))
        elif args.mode == "exports":
            by_file = [(os.path.splitext(os.path.basename(p))[0], t) for p in args.files for t in load_file(p)]
            write_if_changed(os.path.join(args.out, "table_exports.h"), gen_exports_header(by_file))
        elif args.mode == "table":
            for path in args.files:
                base = os.path.splitext(os.path.basename(path))[0]
                tables = load_file(path)
                source = "data/tables/" + os.path.basename(path)
                write_if_changed(os.path.join(args.out, base + ".h"), gen_header(tables, source))
                write_if_changed(os.path.join(args.out, base + ".cc"), gen_source(tables, source, base))
        else:
            with open(args.order, encoding="utf-8") as f:
                order = [line.strip() for line in f if line.strip() and not line.startswith("#")]
            by_file = [(os.path.splitext(os.path.basename(p))[0], load_file(p)) for p in args.files]
            h, c, fwd, inc, gc = gen_registry(by_file, order)
            write_if_changed(os.path.join(args.out, "all_tables.h"), h)
            write_if_changed(os.path.join(args.out, "all_tables.cc"), c)
            write_if_changed(os.path.join(args.out, "table_forward.h"), fwd)
            # The getters are members of AppDatabase: they belong to the database's folder.
            getters_out = args.database_out or args.out
            os.makedirs(getters_out, exist_ok=True)
            write_if_changed(os.path.join(getters_out, "table_getters.inc"), inc)
            write_if_changed(os.path.join(getters_out, "table_getters.cc"), gc)
    except DeclarationError as e:
        print(f"generate_tables.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
