"""Parsing of the tool's FILE:LINE:COL diagnostics, for the lint and error tests."""
import re

HIT = re.compile(rb"^(?P<path>.*?):(?P<line>\d+):(?P<column>\d+): (?P<severity>error|warning|note): "
                 rb"(?P<message>.*) \[(?P<check>[a-z-]+)\]$")


def hits_of(stderr):
    """(path, line, column, check, severity) of every line of a check's hit,
    whatever its severity, in order."""
    return [(path, line, column, check, severity)
            for path, line, column, check, _, severity in _parsed(stderr)]


def warnings_of(stderr):
    """(path, line, column, check, message) of every line of a check's hit,
    whatever its severity, in order."""
    return [hit[:5] for hit in _parsed(stderr)]


def _parsed(stderr):
    found = []
    for line in stderr.splitlines():
        match = HIT.match(line)
        if match:
            found.append((match["path"].decode(), int(match["line"]), int(match["column"]),
                          match["check"].decode(), match["message"].decode(), match["severity"].decode()))
    return found
