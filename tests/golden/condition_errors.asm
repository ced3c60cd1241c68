; The errors of conditional assembly.
        .ELSE                           ; 59: no .IF open
        .ENDIF                          ; 59
        .IF     LATER                   ; 26: not known in pass 1, not taken
        NOP
        .ELSE                           ; the .ELSE of an unknown .IF is taken
        .DB     1
        .ELSE                           ; 60: a second .ELSE changes nothing
        .DB     2
        .ENDIF
        .IF     0
        .IF     1                       ; nested in a skipped branch
        .ELSE
        .ELSE                           ; 60 on a line not assembled
        .ENDIF
        .ENDIF
        .IFDEF                          ; 24: no name, not taken
        .DB     4
        .ENDIF
        .IFNDEF 12                      ; 24
        .DB     5
        .ENDIF  JUNK                    ; 7: the rest of the line is read
LATER:  .IFDEF  LATER                   ; its own label is defined first
        .DB     3
        .ENDIF
        .IF     1                       ; 61 at the end of the source
        .IF     0
