; Conditional assembly with names from --define: nested branches taken and
; not, .IFDEF and .IFNDEF, skipped lines that would not assemble.
        .IF     DEBUG
        MOV     A,#LEVEL
        .IF     LEVEL > 2                ; not taken inside a taken branch
HIGH:   MOV     A,#0FFH
        .DB     "runs on
        .ELSE
LOW:    MOV     A,#1
        .ENDIF
        .ELSE
        NOP                             ; not assembled
        .ENDIF
        .IFNDEF DEBUG
NODEBUG: .DB   1
  ?? `garbage` 12AB: %% , "no string @
SKIPPED: UNKNOWN   R9, FORWARD        ; an unknown opcode, a name never made
        .IF     FORWARD                 ; nested in a skipped branch
        .ELSE
        .ENDIF
        .COMMAND -L                     ; not assembled: the listing stays on
        .END
        .ENDIF
        .IFDEF  LOW
        .DW     LOW
        .ENDIF
        .OPDEF  OTHERWISE, .ELSE
        .IFDEF  SKIPPED                 ; a label of a skipped line is no label
        .DB     0EEH
DONE:   OTHERWISE                       ; .ELSE by its .OPDEF name, with a label
        .DW     DONE
        .ENDIF
        .COMMAND -L
        .IF     0                       ; skipped while the listing is off
        RET
        .ENDIF
        .COMMAND +L
        .IF     1
        JMP     DONE
        .ENDIF
