#!/usr/bin/env python3
"""Checks the VS Code extension in editors/vscode without VS Code.

Usage: check_vscode.py EDITORS_DIR

- package.json, the language configuration and the grammar are valid JSON,
  and the files that package.json names exist and agree with it;
- every include of the grammar names a rule of its repository, and every
  regular expression compiles (Python's re stands in for the Oniguruma
  engine of VS Code; the grammar uses only what both read alike);
- the problem matcher reads asm48's --gnu-diagnostics lines, with and
  without a column, and nothing else (its regexp is JavaScript; Python's re
  reads this one alike).
"""

import json
import re
import sys
from pathlib import Path

# A line of output and what the problem matcher must take from it: file,
# line, column, severity, message; None for a line it must pass over.
DIAGNOSTICS = [
    ("examples/blink.asm:3:10: error: undefined opcode",
     ("examples/blink.asm", "3", "10", "error", "undefined opcode")),
    ("blink.asm:7: warning: undefined symbol on second pass",
     ("blink.asm", "7", None, "warning", "undefined symbol on second pass")),
    ("sub dir/x.a48:12:1: warning: comma expected",
     ("sub dir/x.a48", "12", "1", "warning", "comma expected")),
    ("blink.asm:9: error: disk full", ("blink.asm", "9", None, "error", "disk full")),
    ("Corvane(tm) 48 assembler. V1.6.00", None),
    (" ***** undefined opcode in line      3,column= 10", None),
    ("     4 Errors detected", None),
]


def values_of(rule, keys):
    """The values under `keys` in a grammar rule and in the rules within it."""
    if isinstance(rule, dict):
        for key, value in rule.items():
            if key in keys:
                yield value
            else:
                yield from values_of(value, keys)
    elif isinstance(rule, list):
        for item in rule:
            yield from values_of(item, keys)


def check_manifest(folder, failures):
    manifest = json.loads((folder / "package.json").read_text())
    contributes = manifest["contributes"]
    [language] = contributes["languages"]
    [grammar_entry] = contributes["grammars"]
    for extension in (".a48", ".asm"):
        if extension not in language["extensions"]:
            failures.append(f"the language does not claim {extension}")
    configuration = json.loads((folder / language["configuration"]).read_text())
    if configuration["comments"]["lineComment"] != ";":
        failures.append("the line comment is not ';'")
    if grammar_entry["language"] != language["id"]:
        failures.append("the grammar is not for the extension's language")
    grammar = json.loads((folder / grammar_entry["path"]).read_text())
    if grammar["scopeName"] != grammar_entry["scopeName"]:
        failures.append("the grammar's scope name differs from package.json's")
    return contributes, grammar


def check_grammar(grammar, failures):
    for include in values_of(grammar, ("include",)):
        if not (include.startswith("#") and include[1:] in grammar["repository"]):
            failures.append(f"grammar: unresolved include {include}")
    for pattern in values_of(grammar, ("match", "begin", "end", "while")):
        try:
            re.compile(pattern)
        except re.error as error:
            failures.append(f"grammar: {pattern!r} does not compile: {error}")


def check_problem_matcher(contributes, failures):
    [matcher] = contributes["problemMatchers"]
    if (matcher["name"], matcher["owner"]) != ("asm48", "asm48"):
        failures.append("the problem matcher is not named and owned asm48")
    if matcher["fileLocation"] != ["relative", "${workspaceFolder}"]:
        failures.append(f"file location {matcher['fileLocation']}")
    pattern = matcher["pattern"]
    regexp = re.compile(pattern["regexp"])
    fields = ("file", "line", "column", "severity", "message")
    for line, want in DIAGNOSTICS:
        match = regexp.search(line)
        got = tuple(match.group(pattern[field]) for field in fields) if match else None
        if got != want:
            failures.append(f"problem matcher: {line!r} gives {got}, want {want}")


def main():
    folder = Path(sys.argv[1]) / "vscode"
    failures = []
    contributes, grammar = check_manifest(folder, failures)
    check_grammar(grammar, failures)
    check_problem_matcher(contributes, failures)
    for failure in failures:
        print(failure)
    print("VS Code extension: " + ("ok" if not failures else f"{len(failures)} failures"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
