; found on the second, typed attempt
	NOP
