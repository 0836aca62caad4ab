"""Prints what the SARIF validator found in a log (its own output, a SARIF
log too) and fails when it found an error, or gave no findings log at all."""
import json
import sys


def main(log, findings_log):
    try:
        with open(findings_log) as file:
            findings = json.load(file)
    except (OSError, ValueError) as problem:
        print("%s: the validator gave no findings: %s" % (log, problem))
        return 1
    run = findings["runs"][0]
    notifications = [note for invocation in run.get("invocations", [])
                     for note in invocation.get("toolExecutionNotifications", [])
                     if note.get("level") == "error"]
    results = run.get("results", [])
    errors = 0
    for result in results:
        level = result.get("level", "warning")
        errors += level == "error"
        message = result["message"]
        text = message.get("text") or " ".join([message.get("id", "")] + message.get("arguments", []))
        print("%s: %s %s: %s" % (log, level, result["ruleId"], text))
    for note in notifications:
        print("%s: the validator failed: %s" % (log, note["message"].get("text", note["message"])))
    print("%s: %d errors, %d other findings of the validator" % (log, errors, len(results) - errors))
    return 1 if errors or notifications else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
