; Line ends as pass 1 counts them: each line keeps its own number.
ONE:    NOP


TWO:    NOP

THREE:  NOP
FOUR:   NOP
FIVE:   NOPSIX:    NOP
