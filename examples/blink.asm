;  blink.asm -- timer-interrupt LED blinker for the Intel 8048
;
;  LEDs on P1.0..P1.3 show a running light. The timer interrupt (vector
;  007H) counts TICKS timer overflows in register bank 1 and then writes the
;  next pattern of the table to port 1. The table lies in its own segment at
;  0300H, where MOVP3 reads it; the main program only idles.

        .TITLE  "8048 LED blinker"
        .EQU    TICKS, 20               ; timer overflows per step
        .EQU    STEPS, 8                ; patterns in the table (a power of 2)

        .SEGMENT TABLES, 0300H          ; page 3 of program memory

        .ORG    0
RESET:  JMP     START

        .ORG    7
TIMER:  SEL     RB1                     ; the interrupt has bank 1 to itself
        MOV     R2,A                    ; keep A
        DJNZ    R7,DONE                 ; not yet time for the next step
        MOV     R7,#TICKS
        MOV     A,R6                    ; step number
        MOVP3   A,@A                    ; its pattern, from page 3
        OUTL    P1,A
        INC     R6
        MOV     A,R6
        ANL     A,#STEPS-1              ; wrap after the last step
        MOV     R6,A
DONE:   MOV     A,R2
        RETR                            ; restores the bank too

START:  SEL     RB1
        MOV     R7,#TICKS
        MOV     R6,#0
        SEL     RB0
        CLR     A
        MOV     T,A
        STRT    T                       ; timer runs from 0
        EN      TCNTI
IDLE:   JMP     IDLE

        TABLES                          ; the pattern table
PATTERN: .DB    01H, 02H, 04H, 08H, 04H, 02H, 01H, 00H
        .CODE
        .END    RESET
