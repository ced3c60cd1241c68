; An include tree: a header with diagnostics in both passes, files nested
; relative to the file that includes them, a file found through
; --include-dir, and a last line without a line end.
        .TITLE  "include"
START:  NOP
        .INCLUDE "HW.INC"       ; hw.inc beside the source, not lib/hw.inc
        MOV     A,#PORT1
        .INCLUDE "util.inc"     ; only in lib/
        CALL    DELAY
        FOO                     ; back in the source: its own line number
        JMP     START
        .END    START
