; Object records end at FFFFH: the byte after it, at 0000H, starts a new
; record, whichever way the bytes come (.DB, instructions, forward values).
        .ORG    0FFF4H
        .DB     1,2,3,4         ; FFF4: a record 12 bytes below 10000H
        MOV     A,#5            ; FFF8
        MOV     A,#LATER        ; FFFA: its value is known in pass 2 only
        MOV     A,#6            ; FFFC
        MOV     A,#7            ; FFFE: the record ends at FFFF
        .DB     8,9,10          ; 0000: a record of its own
        .EQU    LATER, 0AAH
