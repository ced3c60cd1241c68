; S-records end at FFFFH as well, where a segment's origin takes the
; addresses: an instruction at FFFFH is split into two records.
        .SEGMENT TOP, 0FF00H
        TOP
        .ORG    0FEH
        .DB     1               ; FFFE: a record of two bytes
        MOV     A,#2            ; FFFF and 0000
        MOV     A,#LATER        ; 0001: its value is known in pass 2 only
        .EQU    LATER, 3
