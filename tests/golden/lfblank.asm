; LF line ends only, blank lines among them: each line keeps the number
; an editor shows for it.


        NOP
        BADOP               ; line 6: unknown to pass 1



        MOV     A,#LATER    ; line 10: out of range in pass 2

        .DB     1
        .EQU    LATER, 300H
