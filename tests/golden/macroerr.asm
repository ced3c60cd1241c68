; Macro errors: each on the line that shows it.
        .MACRO  FOREVER         ; calls itself without end
        NOP
        FOREVER
        FOREVER                 ; never reached: the first refusal ends them all
        .DB     0EEH
        .ENDM
        .MACRO  BODYERR X
        MOVE    A,X             ; an undefined opcode in the body
        JMP     NOWHERE         ; undefined on the second pass
        .ENDM
        .MACRO  FOREVER         ; 12: the name is taken
        .ENDM
        .MACRO  START           ; START is a macro now: the label below is 12
        .ENDM
        .MACRO  FORGE
        JMP     ?0              ; the mark of a local, written by hand
        .ENDM
START:  FOREVER
        BODYERR R1
        BODYERR R2, R3          ; one argument too many
        FORGE
        JMP     ?0              ; no user name starts with it
        LATE                    ; used before it is defined
        .MACRO  LATE
        .ENDM
        .ENDM                   ; no .MACRO open
        .LOCAL  X               ; outside a macro
        .MACRO  OPEN            ; never closed
        NOP
