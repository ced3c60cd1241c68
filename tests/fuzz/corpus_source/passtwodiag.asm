; Diagnostics of pass 2 under their lines, and a pass-1 warning shown once.
        .ORG    0FEH
        JC      TARGET          ; second byte at 00FF: in page 0
        .ORG    0FFH
        JC      TARGET, 1       ; second byte at 0100: out of bounds
        .DB     BIG             ; 300 in pass 2: out of range, 2C emitted
        MOV     A,#BIG
        MOV     A,#NEVER        ; never defined: 0
        .DB     300             ; found in pass 1
        .ORG    10H
TARGET: NOP
        .EQU    BIG, 300
