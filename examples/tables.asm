;  tables.asm -- an include file, conditional assembly, a macro with a
;  local label, alignment and assertions, on the Intel 8048
;
;  The table TABLE of ENTRIES bytes lies in page 0, 16-byte aligned, where
;  MOVP A,@A reads it. The program adds its bytes into SUM, stores its first
;  entry minus its last in DIFF (with SUBR, a subtract the 8048 lacks),
;  waits twice with the macro PAUSE, sets DONE and stops in HERE. Assemble
;  with --define=ENTRIES=N to use only the first N entries.

        .TITLE  "8048 tables"
        .INCLUDE "board.inc"

        .IFNDEF ENTRIES
        .EQU    ENTRIES, 8              ; entries used, unless --define gives them
        .ENDIF

;  SUBR reg: A := A - reg; the carry is left as ADD leaves it.
        .MACRO  SUBR reg
        CPL     A
        ADD     A,reg
        CPL     A
        .ENDM

;  PAUSE count: a wait of count DJNZ loops, with a label of its own in each
;  expansion.
        .MACRO  PAUSE count
        .LOCAL  WAIT
        MOV     R7,#count
WAIT:   DJNZ    R7,WAIT
        .ENDM

        .ORG    0
RESET:  JMP     START

        .ORG    10H
START:  MOV     R5,#TABLE               ; the next entry, in this page
        MOV     R6,#ENTRIES
        MOV     R2,#0                   ; the running sum
ADDUP:  MOV     A,R5
        MOVP    A,@A
        ADD     A,R2
        MOV     R2,A
        INC     R5
        DJNZ    R6,ADDUP
        MOV     R0,#SUM
        MOV     A,R2
        MOV     @R0,A
        MOV     A,#TABLE+ENTRIES-1      ; the last entry used
        MOVP    A,@A
        MOV     R3,A
        MOV     A,#TABLE                ; the first one
        MOVP    A,@A
        SUBR    R3
        MOV     R0,#DIFF
        MOV     @R0,A
        PAUSE   10
        PAUSE   20
        .IFDEF  DEBUG
        PAUSE   255                     ; a longer wait, with --define=DEBUG
        .ENDIF
        MOV     R0,#DONE
        MOV     @R0,#1
HERE:   JMP     HERE

        .ALIGN  16, 0                   ; the table on a 16-byte boundary, NOPs before it
TABLE:  .DB     1, 2, 3, 4, 5, 6, 7, 8
TABEND:
        .ASSERT (TABEND - 1) >> 8 = ADDUP >> 8, "TABLE must lie in the page of the MOVP"
        .ASSERT ENTRIES <= TABEND - TABLE, "ENTRIES is larger than the table"
        .END    RESET
