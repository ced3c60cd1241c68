; standard input ends while the program prompts
	NOP
