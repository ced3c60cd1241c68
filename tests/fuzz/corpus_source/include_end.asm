; .END in the included file ends the program
	.INCLUDE "FUZZ.INC"
	NOP
	MOV A,#LATER
LATER:	.END
	NOP
