	.INCLUDE "open.inc"
	NOP
	.ENDIF
