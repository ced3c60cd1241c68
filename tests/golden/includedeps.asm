; --deps: NAME.d names every output of the run as a target and the source
; and each file it included once as a prerequisite, escaped for make. .END
; in an included file ends the program there. The last line, without a
; line end, includes a file.
        .INCLUDE "my hw.inc"
        .INCLUDE "my hw.inc"
        .INCLUDE "cost$#1.inc"
        .INCLUDE "last.inc"