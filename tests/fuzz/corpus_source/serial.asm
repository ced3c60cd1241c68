;  serial.asm -- bit-banged asynchronous serial transmitter for the Intel 8048
;
;  Sends the message of the table MESSAGE once on P1.0 (TXD): 8 data bits,
;  least significant first, framed by a start bit (space, 0) and a stop bit
;  (mark, 1), no parity. Every bit takes the same 166 cycles (DELAY below):
;  at 6 MHz (400,000 cycles a second) 2410 baud, within 0.5% of 2400. The
;  table lies in its own segment at 0300H, where MOVP3 reads it; a 0 byte
;  ends it.
;
;  While it sends, the program keeps a record in internal RAM: the number
;  of bits and of mark bits sent, the characters and their sum, and the last
;  sixteen line levels, shifted in from the top as they go out; the timer
;  measures every character, from STRT T to STOP TCNT: the ten bits and
;  24 cycles around them. When the message is done the line rests at
;  mark and the program stops in HERE.

        .TITLE  "8048 serial transmitter"

        .EQU    BITS, 20H               ; bits sent, 16 bits, low byte first
        .EQU    MARKS, 22H              ; mark bits sent
        .EQU    CHARS, 23H              ; characters sent
        .EQU    SUM, 24H                ; sum of the characters, modulo 256
        .EQU    LEVELS, 25H             ; last 16 line levels, low byte first
        .EQU    TIME, 27H               ; timer count of the last character
        .EQU    RECORD, 8               ; bytes of the record, BITS..TIME
        .EQU    DELAY, 60               ; 2 cycles each: 46 + 2*60 = 166 a bit
        .EQU    IDLE, 0FFH              ; P1: TXD at mark, other pins inputs

        .SEGMENT TEXT, 0300H            ; page 3 of program memory

        .ORG    0
RESET:  JMP     START

        .ORG    10H
START:  MOV     R0,#BITS                ; clear the record
        MOV     R7,#RECORD
WIPE:   MOV     @R0,#0
        INC     R0
        DJNZ    R7,WIPE
        MOV     A,#IDLE
        OUTL    P1,A                    ; line at mark
        MOV     R5,#0                   ; index in the message

NEXT:   MOV     A,R5
        ADD     A,#MESSAGE              ; its offset in page 3
        MOVP3   A,@A
        JZ      HERE                    ; the 0 that ends the message
        MOV     R4,A
        CLR     A
        MOV     T,A                     ; time the character with the timer
        MOV     A,R4
        STRT    T
        CALL    SENDCH
        STOP    TCNT
        MOV     A,T                     ; in units of 32 cycles
        MOV     R1,#TIME
        MOV     @R1,A
        INC     R5
        JMP     NEXT
HERE:   JMP     HERE                    ; done; the line stays at mark

;  SENDCH: sends the character in A. R3:R2 holds the frame, shifted out
;  from bit 0: the start bit, the 8 data bits, the stop bit.
SENDCH: MOV     R4,A                    ; count it and add it to the sum
        MOV     R1,#SUM
        ADD     A,@R1
        MOV     @R1,A
        MOV     R1,#CHARS
        INC     @R1
        MOV     A,R4
        CLR     C
        RLC     A                       ; start bit 0 below the data
        MOV     R2,A
        CLR     A
        RLC     A                       ; data bit 7
        ORL     A,#02H                  ; and the stop bit above it
        MOV     R3,A
        MOV     R6,#10                  ; bits in the frame

;  Every path through this loop takes the same number of cycles.
BIT:    MOV     A,R3                    ; shift the frame right; C = next bit
        RRC     A
        MOV     R3,A
        MOV     A,R2
        RRC     A
        MOV     R2,A
        CLR     A
        RLC     A                       ; A = the bit
        ORL     A,#IDLE-1               ; the other pins stay high
        OUTL    P1,A
        MOV     R7,A                    ; the level just sent

        RRC     A                       ; shift it into the level record
        MOV     R1,#LEVELS+1
        MOV     A,@R1
        RRC     A
        MOV     @R1,A
        DEC     R1
        MOV     A,@R1
        RRC     A
        MOV     @R1,A

        MOV     A,R7                    ; count the mark bits
        RRC     A
        MOV     R1,#MARKS
        MOV     A,@R1
        ADDC    A,#0
        MOV     @R1,A

        MOV     R1,#BITS                ; and every bit
        MOV     A,@R1
        ADD     A,#1
        MOV     @R1,A
        INC     R1
        MOV     A,@R1
        ADDC    A,#0
        MOV     @R1,A

        MOV     R4,#DELAY               ; the rest of the bit time
WAIT:   DJNZ    R4,WAIT
        DJNZ    R6,BIT
        RET

        TEXT                            ; the message, in page 3
MESSAGE: .DB    "HELLO, 8048!\r\n", 0
        .CODE
        .END    RESET
