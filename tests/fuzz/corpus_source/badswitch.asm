; a command line with an invalid switch is followed by prompted attempts
	NOP
