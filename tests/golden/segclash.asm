; Two segments whose files would have one name: CODE.SEG for .CODE and for
; CODE. With -O the run stops before any segment file is written.
        .SEGMENT CODE, 100H
        .SEGMENT TABLES, 200H
        NOP
        CODE
        NOP
