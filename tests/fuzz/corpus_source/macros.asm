        .MACRO  M2 A, B
        .LOCAL  L
L:      .DB     A, "B,;", 'B'
        M1      B
        .ENDM
        .MACRO  M1 X
        JMP     X       ; X
        M1      X
        .ENDM
        M2      (1,2), "?"
        M2      ,
        M1      ?0
        .ENDM
        .LOCAL  Q
        .MACRO  OPEN
        NOP
