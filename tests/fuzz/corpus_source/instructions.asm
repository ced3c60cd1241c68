; instruction forms, expressions and directives
        .TITLE  "forms"
        .COMMAND +M2
        .COMMAND +M1
START:  MOV A,#12H
        MOV A,R3
        MOV A,@R1
        MOV A,PSW
        MOV PSW,A
        MOV R7,A
        MOV @R0,#'x'
        MOV A,T
        MOV T,A
        ADD A,#NEXT & 0FFH
        ADDC A,@R0
        ANL A,#0F0H
        ORL P1,#1
        ANL BUS,#2
        XRL A,R2
        INC @R1
        DEC R5
        CLR C
        CPL F0
        CLR F1
        DA A
        SWAP A
        RL A
        RRC A
        IN A,P2
        INS A,BUS
        OUTL P1,A
        OUTL BUS,A
        ANLD P4,A
        ORLD P7,A
        MOVD A,P5
        MOVD P6,A
        JMP FAR
        JMPP @A
        JC NEXT
        JNZ NEXT
        JB3 NEXT
        JTF NEXT
        JNI NEXT
NEXT:   CALL FAR
        RET
        RETR
        EN I
        DIS TCNTI
        ENT0 CLK
        NOP
        STRT T
        STRT CNT
        STOP TCNT
        XCH A,R4
        XCHD A,@R1
        MOVX A,@R0
        MOVX @R1,A
        DJNZ R6,NEXT
        MOVP A,@A
        MOVP3 A,@A
        SEL RB1
        SEL MB0
        .EQU    VAL, (3 + 4) * 2 - 1 / 1 MOD 3 SHL 1 SHR 1
        .SET    V2, VAL AND NOT 5 OR 6 XOR 7
        .OPDEF  LD, MOV
        LD      A,#V2 > 1
        .ORG    200H
FAR:    .DB     1, -2, "str\t\x41\101", VAL, V2 < 3, V2 = 3
        .DW     FAR, $1234, 0x55, B'101, 17O, 1010B, 0FFFFH, 65535
        .DRW    LATER
        .DS     4
        .RS     2
        .EJECT
        .PAGE
LATER:  .END    START
