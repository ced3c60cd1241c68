; The listing switched off and on in the source; an equate on a line that
; is not listed leaves nothing behind for the next listed line.
        NOP
        .COMMAND -L
        .EQU    HIDDEN, 0BEEFH
        NOP
        .DB     1, 300          ; not listed, but it has a diagnostic
        .EQU    LATER, NEVER    ; pass 2 finds NEVER undefined: a source line
        .DB     1,2,3,4,5,6,7,8,BIG     ; the continuation has a diagnostic
        .EQU    ALSO, 0CAFEH
        .COMMAND +L
        RET                     ; listed at its own address
        .EQU    BIG, 300
