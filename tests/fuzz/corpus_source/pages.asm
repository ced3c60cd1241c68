; Pages of 7 lines (+H8), the title line included; the last .TITLE is the
; title of every page, the first one too.
        .TITLE  "first title"
START:  MOV     A,#1
        MOV     A,#2
        MOV     A,#3
        MOV     A,#4
        MOV     A,#5
        .EJECT
        MOV     A,#6
        .TITLE  "last title"
        MOV     A,#7
        MOV     A,#8            ; after a form feed: no title line
        MOV     A,#9
        MOV     A,#10
        MOV     A,#11
        MOV     A,#12
        MOV     A,#13
        MOV     A,#14
LAST:   JMP     START
