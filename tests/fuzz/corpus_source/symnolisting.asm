; +D without a listing: no symbol file, and the run ends normally.
HERE:   NOP
