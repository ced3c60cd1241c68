;  bcdadd.asm -- multi-byte packed-BCD addition for the Intel 8048
;
;  BCDADD adds two 8-digit decimal numbers in internal RAM, two digits a
;  byte, low byte first, with ADDC and DA A, and leaves the carry out of
;  the top digit in C. The main program runs it on each pair of the table
;  PAIRS (in the same page, read with MOVP) and stores every sum as a
;  9-digit number of 5 bytes, the carry becoming its top byte (00 or 01):
;  the first sum at SUMS, the next one 5 bytes higher. Then it stops in HERE.

        .TITLE  "8048 BCD addition"

        .EQU    DIGITS, 8               ; decimal digits of an addend
        .EQU    BYTES, DIGITS/2         ; bytes of an addend
        .EQU    SUMS, 20H               ; internal RAM: the sums, 5 bytes each
        .EQU    ADDEND, 39H             ; the second addend, while it is added
        .EQU    DONE, 3DH               ; pairs added so far

        .ORG    0
RESET:  JMP     START

        .ORG    10H
START:  MOV     R0,#DONE
        MOV     @R0,#0
        MOV     R5,#PAIRS               ; the next table byte, in this page
        MOV     R3,#SUMS                ; where the next sum goes
        MOV     R6,#NPAIRS

PAIR:   MOV     A,R3                    ; first addend: into the sum itself
        MOV     R0,A
        CALL    FETCH
        MOV     R0,#ADDEND              ; second addend
        CALL    FETCH
        MOV     A,R3
        MOV     R0,A
        MOV     R1,#ADDEND
        CALL    BCDADD                  ; sum in place; R0 is past its end
        CLR     A
        RLC     A                       ; the carry is the fifth byte
        MOV     @R0,A
        MOV     A,R3
        ADD     A,#BYTES+1
        MOV     R3,A
        MOV     R0,#DONE
        INC     @R0
        DJNZ    R6,PAIR
HERE:   JMP     HERE

;  FETCH: BYTES bytes from the table at R5 to RAM at R0; R5 moves on.
FETCH:  MOV     R7,#BYTES
FETCH1: MOV     A,R5
        MOVP    A,@A
        MOV     @R0,A
        INC     R0
        INC     R5
        DJNZ    R7,FETCH1
        RET

;  BCDADD: @R0 := @R0 + @R1, BYTES bytes of packed BCD, low byte first.
;  Leaves the carry out in C and R0, R1 just past the two numbers.
BCDADD: MOV     R7,#BYTES
        CLR     C
BCD1:   MOV     A,@R0
        ADDC    A,@R1
        DA      A                       ; decimal adjust; C = decimal carry
        MOV     @R0,A
        INC     R0                      ; INC and DJNZ keep C
        INC     R1
        DJNZ    R7,BCD1
        RET

;  The pairs, each 8-digit number as two words low word first, each word
;  low byte first (.DRW), so that 12345678 is 5678H, 1234H.
PAIRS:  .DRW    5678H, 1234H,  4321H, 8765H     ; 12345678 + 87654321
        .DRW    9999H, 9999H,  0001H, 0000H     ; 99999999 + 00000001
        .DRW    0250H, 0500H,  9750H, 0499H     ; 05000250 + 04999750
        .DRW    0058H, 0000H,  0067H, 0000H     ; 00000058 + 00000067
        .DRW    9999H, 9999H,  9999H, 9999H     ; 99999999 + 99999999
        .EQU    NPAIRS, (*-PAIRS)/(2*BYTES)

        .END    RESET
