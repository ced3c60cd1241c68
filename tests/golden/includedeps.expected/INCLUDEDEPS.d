INCLUDEDEPS.OBJ INCLUDEDEPS.sym INCLUDEDEPS.LST INCLUDEDEPS.BIN: includedeps.asm my\ hw.inc cost$$\#1.inc last.inc

my\ hw.inc:

cost$$\#1.inc:

last.inc:
