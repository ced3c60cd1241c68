; conditionals: nested, skipped garbage, .OPDEF names, levels left open
	.IF 1
	.IFDEF X
L1:	NOP
	.ELSE
	?? "open
	.IF Y
	.ENDIF
	.ENDIF
	.OPDEF OR2, .ELSE
	.IFNDEF Z
	.DB 1
L2:	OR2
	.DB 2
	.ENDIF
	.ELSE
	.ELSE
	.ENDIF
	.ENDIF
	.IF FWD
FWD:	.IF 0
