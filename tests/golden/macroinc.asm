; Macros and include files: a diagnostic of an expansion names the line
; and the file of its call.
        .INCLUDE "defs.inc"
        CLEAR   A
        .INCLUDE "calls.inc"
        .END
