; Object records: three bytes, seventeen in a row, and every jump of the
; address ends a record, even an .ORG to the address that comes next anyway.
        MOV     A,#5            ; 23 05
        RET                     ; 83: the record 0300000023058352
        .ORG    10H
        .DB     0,1,2,3,4,5,6,7
        .DB     8,9,10,11,12,13,14,15
        .DB     16              ; the seventeenth byte: a record of its own
        .ORG    21H             ; where the next byte would go anyway
        .DB     21H
        .DS     2               ; .DS and .RS start a record after the gap
        .DB     24H
        .RS     1
        .DB     26H
        .END    10H             ; the start address in the end record
