; .ALIGN: gaps reserved or filled, labels at the aligned address, the errors.
        .OPDEF  BOUND, .ALIGN
        .ORG    3
FIRST:  .ALIGN  8               ; reserved: 0003H up to 0008H
        NOP
SAME:   .ALIGN  1               ; no gap, no break in the object record
        NOP
FILLED: .ALIGN  4, 0FFH         ; two bytes of FF
        RET
LONG:   .ALIGN  32, 0           ; 19 zero bytes, the first 8 listed
        .DB     1
        BOUND   16              ; a copy made by .OPDEF
TAB:    .ALIGN  256, -1
        .ASSERT TAB = 100H
        .DB     1               ; 0101H: odd for the errors below
        .ALIGN  3               ; 57: not a power of 2
        .ALIGN  4096            ; 57: too large
        .ALIGN  0               ; 57
        .ALIGN  LATER           ; 26: needed in pass 1
        .ALIGN  4, LATER        ; 26: 0101H up to 0104H reserved
        .ALIGN  8, 256          ; 36: the low byte 00 fills the gap
        .SEGMENT TABLES, 300H
        TABLES
        .DB     7
ROW:    .ALIGN  4, 55H          ; segment-relative: ROW is 0004H
        .CODE
        .ORG    0FFFCH
        .ALIGN  2048, 0AAH      ; four bytes up to FFFFH, then 0000H
LATER:  .END
