; .ORG back over code already written: the object file loads addresses 0
; and 1 twice, with other values, so srec_cat reads its records in groups.
        MOV     A,#1            ; 23 01
        RET                     ; 83
        .ORG    1
        .DB     55H             ; over the 01
        .ORG    0
        NOP                     ; over the 23
        JMP     2               ; over the 55 and the 83
        .END
