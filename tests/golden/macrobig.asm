; Macros that call the next one eight times each: no recursion, but their
; expansions grow eightfold with each level, until they reach the limit of
; the run; the expansions open then end with that line.
        .MACRO  L0
        L1
        L1
        L1
        L1
        L1
        L1
        L1
        L1
        .ENDM
        .MACRO  L1
        L2
        L2
        L2
        L2
        L2
        L2
        L2
        L2
        .ENDM
        .MACRO  L2
        L3
        L3
        L3
        L3
        L3
        L3
        L3
        L3
        .ENDM
        .MACRO  L3
        L4
        L4
        L4
        L4
        L4
        L4
        L4
        L4
        .ENDM
        .MACRO  L4
        L5
        L5
        L5
        L5
        L5
        L5
        L5
        L5
        .ENDM
        .MACRO  L5
        L6
        L6
        L6
        L6
        L6
        L6
        L6
        L6
        .ENDM
        .MACRO  L6
        L7
        L7
        L7
        L7
        L7
        L7
        L7
        L7
        .ENDM
        .MACRO  L7
        ; a line without code
        .ENDM
        L0
        NOP
        .END
