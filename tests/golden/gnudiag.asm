; Diagnostics for editors: each one also on standard error as FILE:LINE:COLUMN,
; pass 1 and pass 2 alike, with and without a column; --strict makes the
; exit status 3.
        .ORG    LATER           ; pass 1: an error
        FOO     R1              ; pass 1: a warning with a column
        MOV     A,#300          ; pass 1: a warning without a column
        JMP     NOWHERE         ; pass 2: a warning with a column
        .ORG    0FEH
        JZ      LATER           ; pass 2: an error without a column
        .DB     1,2,3,4,5,6,7,8,9,BIG ; pass 2: on the list's second line
LATER:  NOP
        .EQU    BIG, 256
