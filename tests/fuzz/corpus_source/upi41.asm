;  upi41.asm -- a UPI-41 (8041) peripheral that adds up what the host sends
;
;  The host writes data bytes to the data port (A0 = 0) and commands to
;  the command port (A0 = 1); the UPI tells them apart by flag F1. Each data
;  byte is added to a 16-bit sum and counted, and bits 7..4 of the status
;  register STS show the count modulo 16, so the host can see its bytes
;  arrive. Answers go out through the data bus buffer DBB, one byte at a
;  time, each only once the host has read the one before (OBF clear).
;
;  Commands:
;    00H  clear the sum and the count (no answer)
;    01H  answer the sum: its low byte, then its high byte
;    02H  answer the count
;    0FFH answer 0A5H, set STS bits 7..4 to 1111B and stop
;    any other: answer 0EEH and count an error
;
;  The UPI instructions (IN A,DBB, OUT DBB,A, MOV STS,A, JNIBF, JOBF, EN
;  FLAGS) need machine level 2, which the first line selects.

        .COMMAND +M2                    ; UPI-41 instruction set
        .TITLE  "UPI-41 summing peripheral"

        .EQU    SUMLO, 20H              ; internal RAM: sum, low byte
        .EQU    SUMHI, SUMLO+1          ;   and high byte
        .EQU    COUNT, 22H              ; data bytes received
        .EQU    CMDS, 23H               ; commands received
        .EQU    ERRORS, 24H             ; unknown commands
        .EQU    CLEARS, 5               ; bytes from SUMLO that start at 0

        .EQU    CSUMCLR, 00H            ; command codes
        .EQU    CSUMGET, 01H
        .EQU    CCOUNT, 02H
        .EQU    CHALT, 0FFH
        .EQU    ANSWERED, 0A5H          ; answer to the halt command
        .EQU    UNKNOWN, 0EEH           ; answer to an unknown command

        .ORG    0
RESET:  JMP     START

        .ORG    10H
START:  MOV     R0,#SUMLO
        MOV     R7,#CLEARS
WIPE:   MOV     @R0,#0
        INC     R0
        DJNZ    R7,WIPE
        CLR     A
        MOV     STS,A                   ; status bits 7..4: nothing received
        EN      FLAGS                   ; P24/P25 show OBF and IBF

WAIT:   JNIBF   WAIT                    ; until the host has written a byte
        IN      A,DBB                   ; take it; this clears IBF
        JF1     COMMAND                 ; written to the command port

        MOV     R0,#SUMLO               ; a data byte: add it to the sum
        ADD     A,@R0
        MOV     @R0,A
        INC     R0
        CLR     A
        ADDC    A,@R0
        MOV     @R0,A
        MOV     R0,#COUNT
        INC     @R0
        CALL    SHOWCNT
        JMP     WAIT

COMMAND: MOV    R2,A                    ; the command code
        MOV     R0,#CMDS
        INC     @R0
        MOV     A,R2
        XRL     A,#CSUMCLR
        JZ      SUMCLR
        MOV     A,R2
        XRL     A,#CSUMGET
        JZ      SUMGET
        MOV     A,R2
        XRL     A,#CCOUNT
        JZ      CNTGET
        MOV     A,R2
        XRL     A,#CHALT
        JZ      HALT
        MOV     R0,#ERRORS              ; none of them
        INC     @R0
        MOV     A,#UNKNOWN
        CALL    ANSWER
        JMP     WAIT

SUMCLR: MOV     R0,#SUMLO
        MOV     @R0,#0
        INC     R0
        MOV     @R0,#0
        MOV     R0,#COUNT
        MOV     @R0,#0
        CALL    SHOWCNT
        JMP     WAIT

SUMGET: MOV     R0,#SUMLO
        MOV     A,@R0
        CALL    ANSWER
        INC     R0
        MOV     A,@R0
        CALL    ANSWER
        JMP     WAIT

CNTGET: MOV     R0,#COUNT
        MOV     A,@R0
        CALL    ANSWER
        JMP     WAIT

HALT:   MOV     A,#0F0H
        MOV     STS,A
        MOV     A,#ANSWERED
        CALL    ANSWER
HERE:   JMP     HERE                    ; stopped; the host reads the answer

;  ANSWER: A to the host, once it has taken the previous answer.
ANSWER: JOBF    ANSWER                  ; previous byte still unread
        OUT     DBB,A
        RET

;  SHOWCNT: the count modulo 16 into status bits 7..4.
SHOWCNT: MOV    R0,#COUNT
        MOV     A,@R0
        SWAP    A
        ANL     A,#0F0H
        MOV     STS,A
        RET

        .END    RESET
