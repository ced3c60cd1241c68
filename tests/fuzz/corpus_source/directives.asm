; Every directive once, with forward references that pass 2 completes.
        .TITLE  "every directive"
        .OPDEF  LD, MOV
        .EQU    TEN, 10
        .SET    VAR, 1
        .SET    VAR, VAR + 1
LOW:    .CEQU   20H
ANY:    .CSET   LATE + 1        ; known in pass 2 only
        .EQU    FWD, LATE + 2   ; known in pass 2 only
        .SEGMENT TABLES, 300H
        .NULL   anything at all ) (
        .ORG    10H
START:  LD      A,#TEN
        JMP     LATE
        .PAGE
        .DB     "AB", TEN, LATE - 100H
        .DW     1234H, LATE
        .DRW    1234H, LATE
        .DS     3
        .RS     2
        TABLES
ROW:    .DB     1,2,3,4,5,6,7,8,9,LATE & 0FFH
        .CODE
        .EJECT
        .COMMAND -L
HIDDEN: NOP
        .COMMAND +L
LATE:   RET
        .END    START
        NOP                     ; after .END: never read
