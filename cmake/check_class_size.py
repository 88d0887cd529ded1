#!/usr/bin/env python3
"""Fails when a class or struct under the given folders declares more member
functions than the limit (constructors, destructors and operators count;
deleted ones do not). Prints every class over it, largest first.

    check_class_size.py [--limit N] [--list] ROOT FOLDER...

--list prints every class with its count instead of checking.
"""
import argparse
import os
import re
import sys

IDENT = re.compile(r"[A-Za-z_]\w*")


def strip_code(text):
    """The text without comments, literals' contents and preprocessor lines,
    its length and line breaks kept."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("  ")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                close = ")" + m.group(1) + '"'
                end = text.find(close, i)
                end = n if end < 0 else end + len(close)
                out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
                i = end
                continue
        if c in "\"'":
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum():
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + c)
            i = j + 1
            continue
        out.append(c)
        line_start = c == "\n" or (line_start and c in " \t")
        i += 1
    return "".join(out)


def matching(code, i, open_c, close_c):
    """The index after the bracket that closes the one at i."""
    depth = 0
    n = len(code)
    while i < n:
        if code[i] == open_c:
            depth += 1
        elif code[i] == close_c:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return n


def drop_template_heads(decl):
    while True:
        m = re.match(r"\s*template\s*<", decl)
        if not m:
            return decl
        depth, i = 0, m.end() - 1
        while i < len(decl):
            if decl[i] == "<":
                depth += 1
            elif decl[i] == ">":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        decl = decl[i + 1:]


def is_function(decl):
    decl = drop_template_heads(decl).strip()
    decl = re.sub(r"^(public|protected|private)\s*:", "", decl).strip()
    if not decl:
        return False
    first = IDENT.match(decl)
    if first and first.group(0) in ("using", "typedef", "friend", "static_assert", "enum", "namespace"):
        return False
    if re.search(r"=\s*delete\s*$", decl):
        return False
    angle = 0
    i = 0
    while i < len(decl):
        c = decl[i]
        if decl.startswith("operator", i) and not (i > 0 and (decl[i - 1].isalnum() or decl[i - 1] == "_")):
            return True
        if c == "<":
            angle += 1
        elif c == ">":
            angle = max(0, angle - 1)
        elif c in "={" and angle == 0:
            return False
        elif c == "(" and angle == 0:
            before = decl[:i].rstrip()
            name = re.search(r"(~?[A-Za-z_]\w*)$", before)
            if not name:
                return False
            word = name.group(1)
            # A macro at class level (all capitals) declares no function of its own.
            if word.isupper() and word not in before[:-len(word)]:
                return word != before
            return word not in ("alignas", "decltype", "__attribute__", "noexcept")
        i += 1
    return False


CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:alignas\s*\([^)]*\)\s*)?([A-Za-z_]\w*)")


def class_body_start(code, j):
    """Where the body of the class whose name ends at j opens, or None for a
    declaration, an elaborated type or a template parameter."""
    n = len(code)
    bases = False
    while j < n:
        c = code[j]
        if c == "{":
            return j
        if c == ":" and not code.startswith("::", j) and code[j - 1] != ":":
            bases = True
        elif c in ";()=>)" or (c == "," and not bases):
            return None
        if c == "<":
            j = matching(code, j, "<", ">")
            continue
        j += 1
    return None


def members(code, start, end, prefix, found, path, line_of):
    """Counts the member functions of the body code[start:end]; nested
    classes are counted on their own."""
    count = 0
    i = start
    decl_start = i
    while i < end:
        c = code[i]
        head = CLASS_HEAD.match(code, i) if c in "cs" and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")) else None
        if head and not re.search(r"\benum\s*$", code[decl_start:i]) and not re.search(r"\bfriend\s*$", code[decl_start:i]):
            body = class_body_start(code, head.end())
            if body is not None:
                close = matching(code, body, "{", "}")
                collect(code, head.group(2), body, close, prefix, found, path, line_of)
                i = close
                continue
        if c == "{":
            close = matching(code, i, "{", "}")
            decl = code[decl_start:i]
            if is_function(decl):
                # An inline definition ends the declaration.
                count += 1
                i = close
                decl_start = i
                continue
            i = close
            continue
        if c == "(":
            i = matching(code, i, "(", ")")
            continue
        if c == ";":
            if is_function(code[decl_start:i]):
                count += 1
            decl_start = i + 1
        elif c == ":" and re.search(r"\b(public|protected|private)\s*$", code[decl_start:i]):
            decl_start = i + 1
        i += 1
    return count


def collect(code, name, body, close, prefix, found, path, line_of):
    qualified = prefix + name
    count = members(code, body + 1, close - 1, qualified + "::", found, path, line_of)
    found.append((count, qualified, path, line_of(body)))


def scan(code, start, end, prefix, found, path, line_of):
    """Classes at namespace scope and inside function bodies."""
    i = start
    while i < end:
        head = CLASS_HEAD.search(code, i, end)
        if not head:
            return
        before = code[max(0, head.start() - 12):head.start()]
        body = class_body_start(code, head.end())
        if body is None or re.search(r"\b(enum|friend)\s*$", before):
            i = head.end()
            continue
        close = matching(code, body, "{", "}")
        collect(code, head.group(2), body, close, prefix, found, path, line_of)
        i = close


def classes_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        code = strip_code(f.read())
    breaks = [m.start() for m in re.finditer("\n", code)]

    def line_of(offset):
        import bisect
        return bisect.bisect_left(breaks, offset) + 1

    found = []
    scan(code, 0, len(code), "", found, path, line_of)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=int, default=40)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("root")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    found = []
    for folder in args.folders:
        for base, _, files in os.walk(os.path.join(args.root, folder)):
            for name in sorted(files):
                if name.endswith((".h", ".cc")):
                    path = os.path.join(base, name)
                    found += [(c, q, os.path.relpath(p, args.root), l) for c, q, p, l in classes_of(path)]
    found.sort(key=lambda entry: (-entry[0], entry[1]))
    if args.list:
        for count, name, path, line in found:
            print(f"{count:4d} {name} ({path}:{line})")
        return 0
    over = [entry for entry in found if entry[0] > args.limit]
    for count, name, path, line in over:
        print(f"{path}:{line}: {name} declares {count} member functions (at most {args.limit})")
    if over:
        return 1
    print(f"{len(found)} classes, none over {args.limit} member functions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
