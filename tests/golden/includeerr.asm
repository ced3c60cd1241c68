; Includes that are refused: each is a diagnostic on its .INCLUDE line, and
; nothing is included.
        .INCLUDE "nosuch.inc"
        .INCLUDE nosuch
        .INCLUDE "dir"                  ; a directory is no file
        .INCLUDE "self.inc\0"           ; no name holds a NUL
        .INCLUDE "includeerr.asm"       ; the source itself
        .INCLUDE "self.inc"             ; includes itself directly
        .INCLUDE "ring1.inc" EXTRA      ; the rest of the line is diagnosed, the file included
        NOP
