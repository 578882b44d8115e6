#!/usr/bin/env python3
"""Compares the options a manual page lists with those the program's --help lists.

The program's own options are those of `PROGRAM --help`; with subcommands (a
"Subcommands:" block), each one's are those of `PROGRAM SUB --help`. The page
lists the program's options in its OPTIONS section and each subcommand's in a
`.SS SUB` subsection of COMMANDS, one `.TP` item per option. Any option or
subcommand on one side only fails the check, naming it, so that an option added
to the program without its page (or the reverse) shows.
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z0-9][\w-]*)")


def help_text(program, *args):
    return subprocess.run([program, *args, "--help"], check=True, capture_output=True, text=True).stdout


def help_options(text):
    """Options of a CLI11 help text: the first column of each line of its Options: block."""
    options, inside = set(), False
    for line in text.splitlines():
        if line.strip() == "Options:":
            inside = True
        elif inside and line and not line.startswith(" "):
            inside = False
        elif inside and line.startswith("  -"):
            names = re.split(r"\s{2,}", line.strip())[0].split(" ")[0]
            options.update(name for name in names.split(",") if name.startswith("-"))
    return options


def help_subcommands(text):
    names, inside = [], False
    for line in text.splitlines():
        if line.strip() == "Subcommands:":
            inside = True
        elif inside and line.startswith("  ") and line.strip():
            names.append(line.split()[0])
        elif inside and not line.strip():
            inside = False
    return names


def page_sections(page):
    """(section, subsection) -> options of the page's .TP tags there."""
    sections, section, subsection, tag_next = {}, None, None, False
    for line in page.splitlines():
        if line.startswith(".SH"):
            section, subsection = line[3:].strip().strip('"'), None
        elif line.startswith(".SS"):
            subsection = line[3:].strip().strip('"')
            sections.setdefault((section, subsection), set())
        elif line.startswith(".TP"):
            tag_next = True
            continue
        elif tag_next:
            text = line.replace("\\-", "-")
            text = re.sub(r"\\f[BIRP]", "", text)
            sections.setdefault((section, subsection), set()).update(OPTION.findall(text))
        tag_next = False
    return sections


def differences(program_options, page):
    """Lines naming every difference between {None or subcommand: options} and the page."""
    sections = page_sections(page)
    found = []
    for sub, options in program_options.items():
        key = ("OPTIONS", None) if sub is None else ("COMMANDS", sub)
        where = "options" if sub is None else f"subcommand {sub}"
        if key not in sections:
            found.append(f"{where}: no section in the manual page")
            continue
        for name in sorted(options - sections[key]):
            found.append(f"{where}: {name} is in --help but not in the manual page")
        for name in sorted(sections[key] - options):
            found.append(f"{where}: {name} is in the manual page but not in --help")
    listed = {sub for (section, sub) in sections if section == "COMMANDS" and sub}
    for sub in sorted(listed - set(program_options)):
        found.append(f"subcommand {sub}: in the manual page but not in --help")
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check-man-page.py PROGRAM PAGE")
    program, page_path = sys.argv[1:]
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    top = help_text(program)
    program_options = {None: help_options(top)}
    for sub in help_subcommands(top):
        program_options[sub] = help_options(help_text(program, sub))
    if any(not options for options in program_options.values()):
        sys.exit(f"{program}: a --help text lists no option: the parser no longer reads its layout")

    found = differences(program_options, page)
    # The check must be able to fail: the page without its first option item differs.
    without_first = re.sub(r"^\.TP\n.*\n", "", page, count=1, flags=re.M)
    if not differences(program_options, without_first):
        sys.exit(f"{page_path}: removing an option from the page goes unnoticed")
    if found:
        print(f"{page_path} and {program} --help differ:", *found, sep="\n  ")
        sys.exit(1)
    count = sum(len(options) for options in program_options.values())
    print(f"{page_path}: {count} options in {len(program_options)} sections, as --help lists them")


if __name__ == "__main__":
    main()
