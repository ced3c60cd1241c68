; Macros: a local label in each expansion, arguments with commas inside
; parentheses and quotes, a missing argument, a macro that calls a macro,
; and names given by .OPDEF.
        .MACRO  DELAY COUNT
        .LOCAL  LOOP
        MOV     R7,#COUNT
LOOP:   DJNZ    R7,LOOP         ; LOOP is new in each expansion
        .ENDM
        .MACRO  SUBA REG        ; A := A - REG
        CPL     A
        ADD     A,REG
        CPL     A
        .ENDM
        .MACRO  TABLE FIRST, TEXT, LAST
        .DB     FIRST, TEXT, LAST
        .ENDM
        .OPDEF  DEFINE, .MACRO
        .OPDEF  DONE, .ENDM
        DEFINE  WAIT2 A1, A2    ; a macro that calls one
        DELAY   A1
        DELAY   A2
        DONE
START:  DELAY   10
        DELAY   (2*3)
        SUBA    R3
        TABLE   (1+2) SHL 1, "a,b;c", ','
        TABLE   1, "x"          ; LAST is empty
        WAIT2   1, 2
        JMP     START
        .END    START
