; no program arguments: the usage line and the prompt come at once
	NOP
