#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the message catalogue (messages/<lang>.json) into C++ tables.

Spanish (es.json) is the source: its keys, in file order, are the catalogue's
keys, and its texts decide which keys are messages with arguments and of what
kind each argument is. See messages/README.md for the format.

The build never fails because a translation is missing or broken: such a key
gets the Spanish text in that language, and the problem is recorded in the
generated issue list, which the completeness test reports. A broken Spanish
file does fail the build.

Outputs (in --out):
  message_accessors.inc   accessor declarations, included in AppLocalizations
  message_accessors.cc    accessor definitions (index into the tables)
  message_keys.cc         key names, argument flags and the issue list
  message_table_<lang>.cc one table of texts per language
"""

import argparse
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "cmake"))
from codegen import write_if_changed  # noqa: E402

IDENT = re.compile(r"^[a-z][A-Za-z0-9]*$")
ARG_START = re.compile(r"\{\s*[A-Za-z_][A-Za-z0-9_]*\s*[,}]")
CPP_KEYWORDS = {
    "and", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "continue", "default", "delete", "do", "double", "else", "enum", "explicit",
    "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "namespace", "new", "not", "operator", "or",
    "private", "protected", "public", "register", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "template", "this", "throw", "true",
    "try", "typedef", "union", "unsigned", "using", "virtual", "void",
    "volatile", "while", "text", "format", "localeName",
}


class PatternError(Exception):
    pass


def is_argument_message(text):
    return ARG_START.search(text) is not None


POSITIONAL = re.compile(r"^arg(0|[1-9][0-9]*)$")


def parameter_order(args):
    """The accessor's parameters: (name, kind) pairs in call order.

    Arguments named arg0, arg1, ... are positional: the accessor takes them in
    that numeric order, whatever order a language's text shows them in (a
    sentence may well name the third value first). Such a message must use
    every position from arg0 up and no other name, or the call order would be
    a guess. Other names keep the order of their first appearance in Spanish.
    """
    names = list(args)
    positional = [n for n in names if POSITIONAL.match(n)]
    if not positional:
        return list(args.items())
    if len(positional) != len(names):
        raise PatternError("mixes positional arguments with %s" %
                           ", ".join(n for n in names if n not in positional))
    ordered = sorted(positional, key=lambda n: int(n[3:]))
    expected = ["arg%d" % i for i in range(len(ordered))]
    if ordered != expected:
        raise PatternError("positional arguments %s leave a gap (expected %s)" %
                           (", ".join(ordered), ", ".join(expected)))
    return [(n, args[n]) for n in ordered]


class Pattern:
    """A parsed message pattern: its arguments (name -> kind, in order of first
    appearance; see parameter_order for the order of the accessor's
    parameters) and the pattern rewritten for ICU.

    Rewrites: '#' in a plural arm becomes the count as plain digits
    ({n, number, ::group-off}); a real argument {x, number, ::.0*} becomes the
    text argument {x}, because reals are written by us in their shortest
    decimal form with a dot, whatever the language.
    """

    def __init__(self, text):
        self.text = text
        self.args = {}
        self.out = []
        end = self._message(0, None)
        if end != len(text):
            raise PatternError("unbalanced '}' at %d" % end)
        self.icu = "".join(self.out)

    def _add(self, name, kind):
        if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", name):
            raise PatternError("bad argument name %r" % name)
        old = self.args.get(name)
        if old is not None and old != kind:
            raise PatternError("argument %s used as %s and %s" % (name, old, kind))
        self.args.setdefault(name, kind)

    def _message(self, pos, plural):
        s = self.text
        while pos < len(s):
            c = s[pos]
            if c == "'":
                nxt = s[pos + 1] if pos + 1 < len(s) else ""
                if nxt == "'":
                    self.out.append("''")
                    pos += 2
                    continue
                if nxt in ("{", "}", "|") or (nxt == "#" and plural):
                    j = pos + 1
                    while j < len(s):
                        if s[j] == "'":
                            if j + 1 < len(s) and s[j + 1] == "'":
                                j += 2
                                continue
                            break
                        j += 1
                    if j >= len(s):
                        raise PatternError("unterminated quote")
                    self.out.append(s[pos:j + 1])
                    pos = j + 1
                    continue
                self.out.append(c)
                pos += 1
                continue
            if c == "#" and plural:
                self.out.append("{%s, number, ::group-off}" % plural)
                pos += 1
                continue
            if c == "}":
                return pos
            if c == "{":
                pos = self._argument(pos)
                continue
            self.out.append(c)
            pos += 1
        return pos

    def _argument(self, pos):
        s = self.text
        close = re.compile(r"\s*\}")
        m = re.compile(r"\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*").match(s, pos)
        if not m:
            raise PatternError("bad argument at %d" % pos)
        name = m.group(1)
        pos = m.end()
        if pos < len(s) and s[pos] == "}":
            self._add(name, "text")
            self.out.append("{%s}" % name)
            return pos + 1
        if pos >= len(s) or s[pos] != ",":
            raise PatternError("expected ',' or '}' after %s" % name)
        m = re.compile(r",\s*([a-z]+)\s*").match(s, pos)
        if not m:
            raise PatternError("bad argument type for %s" % name)
        kind = m.group(1)
        pos = m.end()
        if kind == "number":
            end = s.find("}", pos)
            if end < 0:
                raise PatternError("unterminated number argument %s" % name)
            style = s[pos:end].strip()
            if style.startswith(","):
                style = style[1:].strip()
            if re.fullmatch(r"::\s*\.0\*", style):
                self._add(name, "real")
                self.out.append("{%s}" % name)
            else:
                self._add(name, "count")
                self.out.append("{%s, number%s}" % (name, (", " + style) if style else ""))
            return end + 1
        if kind in ("plural", "selectordinal", "select"):
            self._add(name, "text" if kind == "select" else "count")
            if pos >= len(s) or s[pos] != ",":
                raise PatternError("expected ',' after %s type" % name)
            self.out.append("{%s, %s," % (name, kind))
            pos += 1
            selectors = []
            while True:
                m = re.compile(r"\s*(offset:\s*\d+|=-?\d+|[A-Za-z]+)\s*").match(s, pos)
                if m and s.startswith("{", m.end()):
                    self.out.append(" %s {" % m.group(1))
                    pos = self._message(m.end() + 1, name if kind != "select" else None)
                    if pos >= len(s) or s[pos] != "}":
                        raise PatternError("unterminated arm in %s" % name)
                    self.out.append("}")
                    pos += 1
                    selectors.append(m.group(1))
                    continue
                if m and m.group(1).startswith("offset:"):
                    self.out.append(" " + m.group(1))
                    pos = m.end()
                    continue
                mc = close.match(s, pos)
                if not mc:
                    raise PatternError("bad arm in %s" % name)
                if "other" not in selectors:
                    raise PatternError("%s has no 'other' arm" % name)
                self.out.append("}")
                return mc.end()
        raise PatternError("unknown argument type %s" % kind)


def load_json(path):
    dups = []

    def hook(pairs):
        seen = {}
        for k, v in pairs:
            if k in seen:
                dups.append(k)
            seen[k] = v
        return seen

    with open(path, encoding="utf-8") as f:
        data = json.load(f, object_pairs_hook=hook)
    return data, dups


def cpp_string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        elif ord(ch) < 0x20:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def sv(text):
    return "std::string_view(%s, %d)" % (cpp_string(text), len(text.encode("utf-8")))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--messages", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--languages", nargs="+", required=True)
    opts = ap.parse_args()
    if opts.languages[0] != "es":
        sys.exit("Spanish must come first: it is the source language")
    os.makedirs(opts.out, exist_ok=True)

    source, dups = load_json(os.path.join(opts.messages, "es.json"))
    errors = ["es.json: duplicate key %s" % k for k in dups]
    keys = list(source.keys())
    patterns = {}
    for key in keys:
        text = source[key]
        if not IDENT.match(key) or key in CPP_KEYWORDS:
            errors.append("es.json: key %r is not a usable identifier" % key)
        if not isinstance(text, str) or text == "":
            errors.append("es.json: %s has no text" % key)
            continue
        if is_argument_message(text):
            try:
                p = Pattern(text)
            except PatternError as e:
                errors.append("es.json: %s: %s" % (key, e))
                continue
            for name in p.args:
                if name in CPP_KEYWORDS:
                    errors.append("es.json: %s: argument %s is a C++ keyword" % (key, name))
            try:
                p.parameters = parameter_order(p.args)
            except PatternError as e:
                errors.append("es.json: %s: %s" % (key, e))
                continue
            patterns[key] = p
    if errors:
        sys.exit("\n".join(errors))

    issues = []  # (language, key, problem)
    tables = {}
    for lang in opts.languages:
        if lang == "es":
            data = source
        else:
            path = os.path.join(opts.messages, lang + ".json")
            data, dups = ({}, []) if not os.path.exists(path) else load_json(path)
            for k in dups:
                issues.append((lang, k, "duplicate key"))
            for k in data:
                if k not in source:
                    issues.append((lang, k, "key not in the Spanish source"))
        texts = []
        for key in keys:
            text = data.get(key)
            fallback = source[key]
            problem = None
            if text is None:
                problem = "missing"
            elif not isinstance(text, str) or text.strip() == "":
                problem = "empty"
            elif key in patterns:
                try:
                    p = Pattern(text)
                    want = patterns[key].args
                    if dict(p.args) != dict(want) or set(p.args) != set(want):
                        problem = "placeholders %s, Spanish has %s" % (
                            sorted(p.args.items()), sorted(want.items()))
                    else:
                        text = p.icu
                except PatternError as e:
                    problem = "bad pattern: %s" % e
            elif is_argument_message(text):
                problem = "has placeholders, Spanish has none"
            if problem:
                if lang != "es":
                    issues.append((lang, key, problem))
                text = patterns[key].icu if key in patterns else fallback
            texts.append(text)
        tables[lang] = texts

    # Tables: one translation unit per language, plain arrays of views.
    for lang in opts.languages:
        body = ",\n".join("    " + sv(t) for t in tables[lang])
        write_if_changed(os.path.join(opts.out, "message_table_%s.cc" % lang), (
            "// Generated from messages/%s.json. Do not edit.\n"
            "#include \"core/l10n/message_catalogue.h\"\n\n"
            "namespace tarvex::l10n_detail {\n"
            "namespace {\n"
            "constexpr std::string_view kTexts[] = {\n%s\n};\n"
            "static_assert(std::size(kTexts) == kMessageKeyCount);\n"
            "}  // namespace\n\n"
            "extern const MessageTable kMessageTable_%s{\"%s\", kTexts};\n"
            "}  // namespace tarvex::l10n_detail\n") % (lang, body, lang, lang))

    cpp_type = {"text": "std::string_view", "count": "std::int64_t", "real": "double"}
    decls, defs = [], []
    for i, key in enumerate(keys):
        if key not in patterns:
            decls.append("std::string_view %s() const;" % key)
            defs.append("std::string_view AppLocalizations::%s() const { return text(%d); }" % (key, i))
            continue
        args = patterns[key].parameters
        params = ", ".join("%s %s" % (cpp_type[k], n) for n, k in args)
        decls.append("std::string %s(%s) const;" % (key, params))
        lines = ["std::string AppLocalizations::%s(%s) const {" % (key, params)]
        for n, k in args:
            if k == "real":
                lines.append("  const std::string %s_text = l10n_detail::shortestDecimal(%s);" % (n, n))
        items = []
        for n, k in args:
            if k == "text":
                items.append("MessageArg::text(\"%s\", %s)" % (n, n))
            elif k == "real":
                items.append("MessageArg::text(\"%s\", %s_text)" % (n, n))
            else:
                items.append("MessageArg::count(\"%s\", %s)" % (n, n))
        lines.append("  const MessageArg args[] = {%s};" % ", ".join(items))
        lines.append("  return format(%d, args);" % i)
        lines.append("}")
        defs.append("\n".join(lines))

    write_if_changed(os.path.join(opts.out, "message_accessors.inc"),
                     "// Generated from messages/es.json. Do not edit.\n"
                     "// One accessor per key: a text, or a message built from its arguments.\n"
                     + "\n".join(decls) + "\n")
    write_if_changed(os.path.join(opts.out, "message_accessors.cc"), (
        "// Generated from messages/es.json. Do not edit.\n"
        "#include \"core/l10n/app_localizations.h\"\n"
        "#include \"core/l10n/message_catalogue.h\"\n\n"
        "namespace tarvex {\n"
        "using l10n_detail::MessageArg;\n\n%s\n"
        "}  // namespace tarvex\n") % "\n".join(defs))

    key_lines = ",\n".join("    {%s, %s, %d}" % (cpp_string(k), "true" if k in patterns else "false",
                                                  len(patterns[k].parameters) if k in patterns else 0)
                           for k in keys)
    issue_lines = ",\n".join("    {%s, %s, %s}" % (cpp_string(l), cpp_string(k), cpp_string(p))
                             for l, k, p in issues) or "    {\"\", \"\", \"\"}"
    write_if_changed(os.path.join(opts.out, "message_keys.cc"), (
        "// Generated from messages/*.json. Do not edit.\n"
        "#include \"core/l10n/message_catalogue.h\"\n\n"
        "namespace tarvex::l10n_detail {\n"
        "namespace {\n"
        "constexpr MessageKey kKeys[] = {\n%s\n};\n"
        "static_assert(std::size(kKeys) == kMessageKeyCount);\n"
        "constexpr CatalogueIssue kIssues[] = {\n%s\n};\n"
        "}  // namespace\n\n"
        "std::span<const MessageKey> messageKeys() { return kKeys; }\n"
        "std::span<const CatalogueIssue> catalogueIssues() {\n"
        "  return std::span<const CatalogueIssue>(kIssues, %d);\n"
        "}\n"
        "}  // namespace tarvex::l10n_detail\n") % (key_lines, issue_lines, len(issues)))

    # The key count is needed by the hand-written header of the tables.
    write_if_changed(os.path.join(opts.out, "message_key_count.h"), (
        "// Generated from messages/es.json. Do not edit.\n"
        "#pragma once\n#include <cstddef>\n"
        "namespace tarvex::l10n_detail {\n"
        "inline constexpr std::size_t kMessageKeyCount = %d;\n"
        "}  // namespace tarvex::l10n_detail\n") % len(keys))
    return 0


if __name__ == "__main__":
    sys.exit(main())
