#!/usr/bin/env python3
"""The folders of src/ are a stack of layers; a file may include headers of
its own layer and of the layers below it, never of one above.

    check_includes.py SRC_DIR    checks the tree, naming every file and
                                 include that points up the stack
    check_includes.py --planted  checks that an include pointing up is found,
                                 on a small tree made for the purpose
"""
import re
import sys
import tempfile
from pathlib import Path

# From the bottom up.
LAYERS = ["host", "base", "state", "symbols", "source", "expr", "pass1", "pass2", "driver"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def problems(src: Path) -> list[str]:
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src)
        folder = relative.parts[0] if len(relative.parts) > 1 else ""
        if folder not in RANK:
            found.append(f"{relative}: folder '{folder}' is not a layer")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = included.split("/")[0] if "/" in included else ""
            if target not in RANK:
                found.append(f'{relative}: #include "{included}" names no layer folder')
            elif RANK[target] > RANK[folder]:
                found.append(f'{relative}: #include "{included}" points up '
                             f"({folder} may not use {target})")
    return found


def planted() -> list[str]:
    """A tree with one include of each kind: the two that point up or
    nowhere must be reported, the others must not."""
    with tempfile.TemporaryDirectory() as temporary:
        src = Path(temporary)
        files = {
            "base/text.h": '#include "host/host.h"\n',
            "pass1/records.h": '#include "state/asm_state.h"\n#include "pass1/pass1.h"\n',
            "symbols/symbol.cpp": '#include <vector>\n#include "pass2/listing.h"\n',
            "expr/parser.cpp": '#include "parser_local.h"\n',
        }
        for name, text in files.items():
            (src / name).parent.mkdir(parents=True, exist_ok=True)
            (src / name).write_text(text)
        expected = [
            'expr/parser.cpp: #include "parser_local.h" names no layer folder',
            'symbols/symbol.cpp: #include "pass2/listing.h" points up (symbols may not use pass2)',
        ]
        got = problems(src)
        return [] if got == expected else [f"planted tree: expected {expected}, got {got}"]


def main() -> int:
    if sys.argv[1:] == ["--planted"]:
        found = planted()
    elif len(sys.argv) == 2:
        found = problems(Path(sys.argv[1]))
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
