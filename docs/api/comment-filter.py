#!/usr/bin/env python3
"""Doxygen input filter: the public headers' plain // comments as documentation.

The headers keep the project's comment style (// before a declaration, // after
a member); this filter shows them to Doxygen as documentation, line for line,
so that Doxygen's line numbers stay those of the header:
- the comment at the top of the file documents the file;
- a comment block directly above a declaration documents it; when several
  one-line declarations follow the block without a blank line, the block
  documents each of them;
- a comment after code on the same line documents that line's member, and
  comment lines below it in its column continue it;
- a comment block followed by a blank line stays a plain comment.
"""
import re
import sys

COMMENT = re.compile(r"^(\s*)//(?!/)\s?(.*)$")
TRAILING = re.compile(r"^(.*?[;,{])(\s*)//(?!/)\s?(.*)$")


def is_code(line):
    stripped = line.strip()
    return stripped != "" and not stripped.startswith("//") and not stripped.startswith("#")


def one_line_declaration(line):
    code = TRAILING.sub(r"\1", line).strip()
    one_line_body = "{" in code and code.endswith("}")
    return is_code(line) and (code.endswith(";") or one_line_body) and not code.startswith("}")


def convert(lines):
    out = list(lines)
    seen_code = False
    i = 0
    trailing_column = None  # where the previous line's trailing comment starts
    while i < len(lines):
        # A comment line under a trailing comment, in its column, continues it.
        if trailing_column is not None and COMMENT.match(lines[i]) and lines[i].index("//") == trailing_column:
            out[i] = f"{lines[i][:trailing_column]}///< {COMMENT.match(lines[i]).group(2)}".rstrip()
            i += 1
            continue
        trailing_column = None
        if not COMMENT.match(lines[i]):
            if is_code(lines[i]) and not lines[i].startswith("#"):
                seen_code = True
            match = TRAILING.match(lines[i])
            if match and is_code(lines[i]) and match.group(1).count('"') % 2 == 0:
                out[i] = f"{match.group(1)}{match.group(2)}///< {match.group(3)}"
                trailing_column = len(match.group(1)) + len(match.group(2))
            i += 1
            continue
        start = i
        while i < len(lines) and COMMENT.match(lines[i]):
            i += 1
        after = lines[i] if i < len(lines) else ""
        documents = is_code(after) and not after.lstrip().startswith("#")
        first_file_comment = not seen_code and start == next(
            n for n, line in enumerate(lines) if line.strip() and not line.startswith("#pragma"))
        if documents or first_file_comment:
            for n in range(start, i):
                indent, text = COMMENT.match(lines[n]).groups()
                out[n] = f"{indent}/// {text}".rstrip()
            # "@file" takes a name on its own line: the blank line above the comment carries it.
            if first_file_comment and start > 0 and not lines[start - 1].strip():
                out[start - 1] = "/// @file"
        if documents:
            run = i
            while run < len(lines) and one_line_declaration(lines[run]):
                run += 1
            # The block documents each member that follows it line by line
            # (and has no comment of its own), as one line after the member.
            text = " ".join(COMMENT.match(lines[n]).group(2) for n in range(start, i)).strip()
            for n in range(i + 1, run):
                if "///<" not in out[n]:
                    out[n] = f"{out[n]}  ///< {text}"
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    sys.stdout.write("\n".join(convert(lines)))


if __name__ == "__main__":
    main()
