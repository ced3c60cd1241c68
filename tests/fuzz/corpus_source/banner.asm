; -A ends the program once the source is found: nothing is assembled
	NOP
