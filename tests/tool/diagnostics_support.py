"""Parsing of the tool's FILE:LINE:COL diagnostics, for the lint and error tests."""
import re

WARNING = re.compile(rb"^(?P<path>.*?):(?P<line>\d+):(?P<column>\d+): warning: (?P<message>.*) "
                     rb"\[(?P<check>[a-z-]+)\]$")


def warnings_of(stderr):
    """(path, line, column, check, message) of every warning line, in order."""
    found = []
    for line in stderr.splitlines():
        match = WARNING.match(line)
        if match:
            found.append((match["path"].decode(), int(match["line"]), int(match["column"]),
                          match["check"].decode(), match["message"].decode()))
    return found
