; Not the source: "wholefile-l.asm" names a file of its own, which is
; assembled with the listing on, not this one with -L.
        RET
