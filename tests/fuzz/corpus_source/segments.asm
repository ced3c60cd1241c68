; Segments in files of their own: -O with .SEGMENT declared.
        .SEGMENT DATA, 1000H
        .SEGMENT .EMPTY, 2000H  ; gets no code, still gets a file
        MOV     A,#1
        DATA
        .DB     1,2
        .CODE
        RET
        DATA                    ; continues at its own address 2
        .DB     3
        .END    5
