; .INCLUDE: a file that ends without a line end, itself, the source, missing
; files, a directory, a device, operands that are no string
	.INCLUDE "FUZZ.INC"
	.INCLUDE "fuzz.inc" ; again
	.INCLUDE "FUZZ.ASM"
	.INCLUDE "nosuch.inc"
	.INCLUDE "."
	.INCLUDE "/dev/null"
	.INCLUDE
	.INCLUDE 5, "x"
LATER:	NOP
	.END
LBL:	.DB 1,2,3
	.INCLUDE "FUZZ.INC"
	.INCLUDE "FUZZ.ASM" junk
	JMP LATER