#!/usr/bin/env python3
"""Checks the vim files of editors/vim in a real vim.

Usage: check_vim.py VIM EDITORS_DIR

vim runs without any user configuration, with EDITORS_DIR/vim first in its
runtime path, in a fresh temporary directory. It opens a small source named
*.a48 and reports:
- the file type (the ftdetect file) and the syntax group of every character
  (the syntax file), checked against the table below;
- the quickfix list after :make, where g:asm48_program names a stand-in that
  prints diagnostics in asm48's --gnu-diagnostics form (the ftplugin loads
  the compiler file, whose makeprg and errorformat do the rest);
- the file type of a *.asm file, which stays vim's own.
Exits 77 (skipped) when this vim lacks syntax, quickfix or lambda support.
"""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# Each line of the source, with tokens that follow one another in it (each
# found after the one before) and the syntax group every character of the
# token must have ("" for none). Characters between the tokens are not
# checked.
HIGHLIGHTS = [
    ("START:  MOV   A,#0FFH   ; TODO more",
     [("START:", "Label"), ("MOV", "Mnemonic"), ("A", "Register"), (",", ""),
      ("#", "Mark"), ("0FFH", "Number"), ("; ", "Comment"), ("TODO", "Todo"),
      (" more", "Comment")]),
    ("        .EQU  X, $1F+B'101 AND d'31 << 2 % MOD",
     [(".EQU", "Directive"), ("X", ""), ("$1F", "Number"), ("+", "Operator"),
      ("B'101", "Number"), ("AND", "OperatorWord"), ("d'31", "Number"), ("<<", "Operator"),
      ("2", "Number"), ("%", "Operator"), ("MOD", "OperatorWord")]),
    ("        .DW   H'1F, x'1f, O'37, Q'37, 31D, 037, 11111B, 1AB, 0x1F, 12G",
     [(".DW", "Directive"), ("H'1F", "Number"), ("x'1f", "Number"), ("O'37", "Number"),
      ("Q'37", "Number"), ("31D", "Number"), ("037", "Number"), ("11111B", "Number"),
      ("1AB", "Number"), ("0x1F", "Number"), ("12", "Number"), ("G", "")]),
    ("        .db   'A', '\\n', ''', 'AB', \"x\\q\\x41\\\"y\"",
     [(".db", "Directive"), ("'A'", "Character"), ("'", "Character"), ("\\n", "Escape"),
      ("'", "Character"), ("'''", "Character"), ("'AB'", "BadCharacter"), ("\"x", "String"),
      ("\\q", "BadEscape"), ("\\x41", "Escape"), ("\\\"", "Escape"), ("y\"", "String")]),
    ("loop: jb0 r0.x @r1 ; a label, a mnemonic, a name (not R0), a register",
     [("loop:", "Label"), ("jb0", "Mnemonic"), ("r0.x", ""), ("@", "Mark"), ("r1", "Register")]),
    ("        .ASSERT (X >> 8) <> 1 <= 2 = 3, \"page\"",
     [(".ASSERT", "Directive"), (">>", "Operator"), ("<>", "Operator"), ("<=", "Operator"),
      ("=", "Operator"), ("\"page\"", "String")]),
    ("        .IFNDEF DEBUG ; .ELSE .ENDIF",
     [(".IFNDEF", "Directive"), ("DEBUG", ""), ("; .ELSE .ENDIF", "Comment")]),
    ("        .ALIGN 256, 0FFH",
     [(".ALIGN", "Directive"), ("256", "Number"), ("0FFH", "Number")]),
    ("        .SEGMENTS .NULL ignored ; text",
     [(".SEGMENTS", "Directive"), (".NULL", "Directive"), (" ignored ; text", "Ignored")]),
    ("        .TITLE \"two",
     [(".TITLE", "Directive"), ("\"two", "String")]),
    ("lines\" nop",
     [("lines\"", "String"), ("nop", "Mnemonic")]),
]

# What the stand-in for asm48 prints: banner and summary on standard output,
# diagnostics on standard error; and the quickfix entries these must give.
STAND_IN = """#!/bin/sh
printf '%s\\n' "$@" > arguments.txt
echo 'Corvane(tm) 48 assembler. V1.6.00'
echo 'SAMPLE.A48:3:10: error: undefined opcode' >&2
echo 'sample.a48:7: warning: undefined symbol on second pass' >&2
echo 'sub dir/other.a48:12:1: warning: comma expected' >&2
echo 'sample.a48:9: error: disk full' >&2
echo '     4 Errors detected'
"""
QUICKFIX = [
    ["SAMPLE.A48", 3, 10, "e", "undefined opcode"],
    ["sample.a48", 7, 0, "w", "undefined symbol on second pass"],
    ["sub dir/other.a48", 12, 1, "w", "comma expected"],
    ["sample.a48", 9, 0, "e", "disk full"],
]

DRIVER = """
let s:result = {}
edit sample.a48
let s:result.filetype = &filetype
let s:result.groups = map(range(1, line('$')),
      \\ {_, l -> map(range(1, len(getline(l))), {_, c -> synIDattr(synID(l, c, 1), 'name')})})
silent make!
let s:result.quickfix = map(filter(getqflist(), 'v:val.valid'),
      \\ {_, e -> [bufname(e.bufnr), e.lnum, e.col, e.type, e.text]})
edit other.asm
let s:result.asm_filetype = &filetype
let s:result.errmsg = v:errmsg
call writefile([json_encode(s:result)], 'result.json')
qall!
"""


def check_highlights(groups, failures):
    for number, ((line, tokens), line_groups) in enumerate(zip(HIGHLIGHTS, groups), 1):
        position = 0
        for token, group in tokens:
            start = line.find(token, position)
            if start < 0:
                failures.append(f"table error: {token!r} not in line {number}")
                break
            position = start + len(token)
            want = "asm48" + group if group else ""
            got = set(line_groups[start:position])
            if got != {want}:
                failures.append(f"line {number}: {token!r} is {sorted(got)}, want {want!r}")


def main():
    vim, editors = sys.argv[1], Path(sys.argv[2]).resolve()
    version = subprocess.run([vim, "--version"], capture_output=True, text=True).stdout
    for feature in ("+syntax", "+quickfix", "+lambda"):
        if feature not in version:
            print(f"this vim lacks {feature}")
            return 77
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        (work / "sample.a48").write_text("\r\n".join(line for line, _ in HIGHLIGHTS) + "\r\n")
        (work / "other.asm").write_text("        NOP\n")
        stand_in = work / "stand-in asm48"
        stand_in.write_text(STAND_IN)
        stand_in.chmod(0o755)
        (work / "driver.vim").write_text(DRIVER)
        command = [vim, "-Nu", "NONE", "-i", "NONE", "-n", "-es",
                   "--cmd", "set runtimepath^=" + str(editors / "vim").replace(" ", "\\ "),
                   "--cmd", "let g:asm48_program = '" + str(stand_in).replace("'", "''") + "'",
                   "-c", "filetype plugin on", "-c", "syntax on", "-S", "driver.vim"]
        run = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=120, env=dict(os.environ, HOME=str(work)))
        if not (work / "result.json").exists():
            print("vim wrote no result; its output:", run.stdout, run.stderr, sep="\n")
            return 1
        result = json.loads((work / "result.json").read_text())
        arguments_file = work / "arguments.txt"
        arguments = arguments_file.read_text().splitlines() if arguments_file.exists() else None

    failures = []
    if result["errmsg"]:
        failures.append(f"vim reported: {result['errmsg']}")
    if result["filetype"] != "asm48":
        failures.append(f"sample.a48 has file type {result['filetype']!r}")
    else:
        check_highlights(result["groups"], failures)
    if result["asm_filetype"] == "asm48":
        failures.append("every .asm file is taken as asm48")
    if arguments != ["--gnu-diagnostics", "sample.a48"]:
        failures.append(f":make ran asm48 with {arguments}")
    if result["quickfix"] != QUICKFIX:
        failures.append(f"quickfix list {result['quickfix']}, want {QUICKFIX}")
    for failure in failures:
        print(failure)
    print("vim files: " + ("ok" if not failures else f"{len(failures)} failures"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
