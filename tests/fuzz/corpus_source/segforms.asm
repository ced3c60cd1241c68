        .SEGMENT CODE1, DATA1
        .CODE1
        .ORG 10H
A1:     MOV A,#DATA1 >> 8
        .DATA1
        .ORG 300H
D1:     .DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18
        .CSET   X, 5
        .CEQU   Y, X+1
        .OPDEF
        .NULL
        .CODE1
        JMP D1
        .END
