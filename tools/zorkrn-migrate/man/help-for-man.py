#!/usr/bin/env python3
"""Runs zorkrn-migrate with --help or --version for help2man, which builds the
manual page from what the tool prints. The closing lines of --help ("Exit
status: 0 done; 1 ...", "Checks:" and the check table) become sections of
their own, one entry a line, so that the page lists them as the tool does;
the precedence of the statuses closes the exit statuses.

The groups of options ("Modes:", "Selection:", ...) go under one "Options:"
heading, where help2man makes each a subsection of OPTIONS.

Usage: help-for-man.py TOOL --help|--version"""
import re
import subprocess
import sys


def footer_section(title, text):
    """A help2man custom section ("*Title*"): the exit statuses one a line,
    tagged with their number; a comma-separated list of names spaced out."""
    if title == "Precedence":
        return "%s: %s\n\n" % (title, text)
    if title == "Exit status":
        entries = ["%-5s %s" % tuple(entry.split(" ", 1))
                   for entry in text.rstrip(".").split("; ")]
        return "*Exit Status*\n%s\n" % "".join("  %s\n" % entry for entry in entries)
    if re.fullmatch(r"[\w-]+(,[\w-]+)+", text):
        text = ", ".join(text.split(","))
    return "*%s*\n%s\n\n" % (title, text)


def split_crowded_options(lines):
    """An option whose names fill the option column is followed by its
    description after a single blank, and a description may begin with an
    option's name; help2man needs two blanks before a description that does
    not begin with '-', or else the description on a line of its own."""
    columns = {match.end(1) for match in
               (re.match(r"( +-\S.*?  +)\S", line) for line in lines) if match}
    if len(columns) != 1:
        return lines
    column = columns.pop()
    split = []
    for line in lines:
        if (re.match(r" +-", line) and len(line) > column and line[column - 1] == " "
                and (line[column - 2] != " " or line[column] == "-")):
            split += [line[:column - 1], " " * column + line[column:]]
        else:
            split.append(line)
    return split


def for_man(help_text):
    # The first heading of a group: a line ending in ':' that an option follows.
    groups = re.search(r"\n\n(?!Positionals:)[A-Z][^\n]*:\n(?= +-)", help_text)
    if not groups:
        return help_text
    head, options, tail = help_text[:groups.start() + 1], "\nOptions:\n", help_text[groups.start() + 2:]
    # The PATH operands go with the options, after the description.
    positionals = re.search(r"\nPositionals:\n(.*?\n)(?:\n|\Z)", head, re.S)
    if positionals:
        head = head[:positionals.start()] + "\n" + head[positionals.end():]
        tail = positionals.group(1) + "\n" + tail
    body = []
    for line in split_crowded_options(tail.split("\n")):
        footer = re.fullmatch(r"([A-Z][a-z]+(?: [a-z]+)*): (\S.*)", line)
        if line == "Checks:":  # the check table follows, a check a line
            body.append("*Checks*\n")
        else:
            body.append(footer_section(*footer.groups()) if footer else line + "\n")
    return head + options + "".join(body).rstrip("\n") + "\n"


def main():
    tool, option = sys.argv[1], sys.argv[2]
    text = subprocess.run([tool, option], stdout=subprocess.PIPE, check=True,
                          universal_newlines=True).stdout
    sys.stdout.write(for_man(text) if option == "--help" else text)


if __name__ == "__main__":
    main()
