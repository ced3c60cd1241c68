; With -S the symbol file is created but stays empty.
HERE:   NOP
