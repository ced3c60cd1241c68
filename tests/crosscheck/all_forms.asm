; Every instruction form of the 8048 (machine level 1), each register, port
; and indirect variant once, every conditional jump, JMP and CALL into each
; 256-byte page of both 2 KiB banks, immediates in every number notation.
; crosscheck_d48.py assembles this file, disassembles the object with d48
; and compares each instruction with the line that produced it. Every line
; must assemble without a diagnostic; no undefined opcode may be emitted.

; ---- Implied, accumulator and register forms ----------------------------
        .ORG    0
        NOP
        RET
        RETR
        ADD     A,R0
        ADD     A,R1
        ADD     A,R2
        ADD     A,R3
        ADD     A,R4
        ADD     A,R5
        ADD     A,R6
        ADD     A,R7
        ADD     A,@R0
        ADD     A,@R1
        ADD     A,#0
        ADDC    A,R0
        ADDC    A,R1
        ADDC    A,R2
        ADDC    A,R3
        ADDC    A,R4
        ADDC    A,R5
        ADDC    A,R6
        ADDC    A,R7
        ADDC    A,@R0
        ADDC    A,@R1
        ADDC    A,#255
        ANL     A,R0
        ANL     A,R1
        ANL     A,R2
        ANL     A,R3
        ANL     A,R4
        ANL     A,R5
        ANL     A,R6
        ANL     A,R7
        ANL     A,@R0
        ANL     A,@R1
        ANL     A,#-128
        ANL     P1,#0FH
        ANL     P2,#0F0H
        ANL     BUS,#7FH
        ORL     A,R0
        ORL     A,R1
        ORL     A,R2
        ORL     A,R3
        ORL     A,R4
        ORL     A,R5
        ORL     A,R6
        ORL     A,R7
        ORL     A,@R0
        ORL     A,@R1
        ORL     A,#-1
        ORL     P1,#1
        ORL     P2,#80H
        ORL     BUS,#0x42
        XRL     A,R0
        XRL     A,R1
        XRL     A,R2
        XRL     A,R3
        XRL     A,R4
        XRL     A,R5
        XRL     A,R6
        XRL     A,R7
        XRL     A,@R0
        XRL     A,@R1
        XRL     A,#10100101B
        ANLD    P4,A
        ANLD    P5,A
        ANLD    P6,A
        ANLD    P7,A
        ORLD    P4,A
        ORLD    P5,A
        ORLD    P6,A
        ORLD    P7,A
        CLR     A
        CLR     C
        CLR     F0
        CLR     F1
        CPL     A
        CPL     C
        CPL     F0
        CPL     F1
        DA      A
        DEC     A
        DEC     R0
        DEC     R1
        DEC     R2
        DEC     R3
        DEC     R4
        DEC     R5
        DEC     R6
        DEC     R7
        INC     A
        INC     R0
        INC     R1
        INC     R2
        INC     R3
        INC     R4
        INC     R5
        INC     R6
        INC     R7
        INC     @R0
        INC     @R1
        DIS     I
        DIS     TCNTI
        EN      I
        EN      TCNTI
        ENT0    CLK
        IN      A,P1
        IN      A,P2
        INS     A,BUS
        OUTL    P1,A
        OUTL    P2,A
        OUTL    BUS,A
        JMPP    @A
        MOVP    A,@A
        MOVP3   A,@A
        MOVX    A,@R0
        MOVX    A,@R1
        MOVX    @R0,A
        MOVX    @R1,A
        RL      A
        RLC     A
        RR      A
        RRC     A
        SWAP    A
        SEL     RB0
        SEL     RB1
        SEL     MB0
        SEL     MB1
        STOP    TCNT
        STRT    T
        STRT    CNT
        XCH     A,R0
        XCH     A,R1
        XCH     A,R2
        XCH     A,R3
        XCH     A,R4
        XCH     A,R5
        XCH     A,R6
        XCH     A,R7
        XCH     A,@R0
        XCH     A,@R1
        XCHD    A,@R0
        XCHD    A,@R1

; ---- MOV and MOVD ---------------------------------------------------------
        .ORG    0100H
        MOV     A,R0
        MOV     A,R1
        MOV     A,R2
        MOV     A,R3
        MOV     A,R4
        MOV     A,R5
        MOV     A,R6
        MOV     A,R7
        MOV     A,@R0
        MOV     A,@R1
        MOV     A,#'A'
        MOV     A,T
        MOV     A,PSW
        MOV     R0,A
        MOV     R1,A
        MOV     R2,A
        MOV     R3,A
        MOV     R4,A
        MOV     R5,A
        MOV     R6,A
        MOV     R7,A
        MOV     R0,#$1F
        MOV     R1,#17Q
        MOV     R2,#12D
        MOV     R3,#H'3C
        MOV     R4,#B'11
        MOV     R5,#LATEDATA    ; defined at the end: completed in pass 2
        MOV     R6,#LATEDATA+1
        MOV     R7,#-LATEDATA
        MOV     @R0,A
        MOV     @R1,A
        MOV     @R0,#01H
        MOV     @R1,#LATEDATA
        MOV     T,A
        MOV     PSW,A
        MOVD    A,P4
        MOVD    A,P5
        MOVD    A,P6
        MOVD    A,P7
        MOVD    P4,A
        MOVD    P5,A
        MOVD    P6,A
        MOVD    P7,A
        ADD     A,#LATEDATA
        ADDC    A,#LATEDATA
        ANL     A,#LATEDATA
        ANL     P1,#LATEDATA
        ANL     BUS,#LATEDATA
        ORL     A,#LATEDATA
        ORL     P2,#LATEDATA
        ORL     BUS,#LATEDATA
        XRL     A,#LATEDATA
        MOV     A,#LATEDATA

; ---- Conditional jumps and DJNZ: back (known) and forward (deferred) -----
        .ORG    0200H
BACK:   JTF     BACK
        JNT0    BACK
        JT0     BACK
        JNT1    BACK
        JT1     BACK
        JF1     BACK
        JNI     BACK
        JNZ     BACK
        JF0     BACK
        JZ      BACK
        JNC     BACK
        JC      BACK
        JB0     BACK
        JB1     BACK
        JB2     BACK
        JB3     BACK
        JB4     BACK
        JB5     BACK
        JB6     BACK
        JB7     BACK
        DJNZ    R0,BACK
        DJNZ    R1,BACK
        DJNZ    R2,BACK
        DJNZ    R3,BACK
        DJNZ    R4,BACK
        DJNZ    R5,BACK
        DJNZ    R6,BACK
        DJNZ    R7,BACK
        JTF     AHEAD
        JNT0    AHEAD
        JT0     AHEAD
        JNT1    AHEAD
        JT1     AHEAD
        JF1     AHEAD
        JNI     AHEAD
        JNZ     AHEAD
        JF0     AHEAD
        JZ      AHEAD
        JNC     AHEAD
        JC      AHEAD
        JB0     AHEAD
        JB1     AHEAD
        JB2     AHEAD
        JB3     AHEAD
        JB4     AHEAD
        JB5     AHEAD
        JB6     AHEAD
        JB7     AHEAD
        DJNZ    R0,AHEAD
        DJNZ    R1,AHEAD
        DJNZ    R2,AHEAD
        DJNZ    R3,AHEAD
        DJNZ    R4,AHEAD
        DJNZ    R5,AHEAD
        DJNZ    R6,AHEAD
        DJNZ    R7,AHEAD
        JC      0200H           ; numeric targets at both ends of the page
        JNC     02FFH
AHEAD:  NOP

; ---- Jumps at the end of a page: the target lies in the page of the ------
; ---- second byte, which is the next page when the opcode is at xxFFH -----
        .ORG    03FDH
        JZ      0300H           ; second byte at 3FEH
        JNZ     0480H           ; opcode 3FFH, second byte 400H: page 4
        .ORG    04FEH
        JC      04FEH           ; second byte at 4FFH: still page 4
        .ORG    05FFH
        JB7     0510H+0100H     ; the target is 0610H
        .ORG    06FFH
        DJNZ    R5,NEXTPAGE     ; deferred, in page 7
NEXTPAGE:
        JF0     NEXTPAGE
        .ORG    07FFH
        JNC     LASTPAGE        ; deferred, across the 2 KiB bank boundary
LASTPAGE:
        RET

; ---- JMP and CALL: each of the three bank bits 8..10 -------------------
        .ORG    0300H
        JMP     0000H
        JMP     0123H
        JMP     0234H
        JMP     0345H
        JMP     0456H
        JMP     0567H
        JMP     0678H
        JMP     07FFH
        JMP     0800H           ; bits 11..15 are dropped
        JMP     0FFFFH
        JMP     BANKONE         ; deferred to pass 2
        CALL    0000H
        CALL    0111H
        CALL    0222H
        CALL    0333H
        CALL    0444H
        CALL    0555H
        CALL    0666H
        CALL    0777H
        CALL    1A34H
        CALL    BANKONE+5
        CALL    LASTPAGE

; ---- The same from code in the second 2 KiB bank -------------------------
        .ORG    0900H
BANKONE:
        JMP     0000H
        JMP     0100H
        JMP     0200H
        JMP     0300H
        JMP     0400H
        JMP     0500H
        JMP     0600H
        JMP     0700H
        JMP     0FFFH
        JMP     BANKTOP
        CALL    0080H
        CALL    0181H
        CALL    0282H
        CALL    0383H
        CALL    0484H
        CALL    0585H
        CALL    0686H
        CALL    0787H
        CALL    BANKTOP
        JB0     BANKONE
        JZ      BANKTOP
BANKTOP:
        JMP     BANKTOP

        .EQU    LATEDATA,5AH
        .END    0
