; Segments in one Motorola object file, placed at their origins.
        .SEGMENT DATA, 1000H
        MOV     A,#1
        DATA
        .DB     1,2
        .CODE
        RET
        DATA                    ; continues at its own address 2
        .DB     3
