; Eleven symbols on pages of five lines, three entries wide.
ALPHA:  NOP
BETA:   NOP
        .EQU    GAMMA, 1234H
        .EQU    DELTA, LATER    ; known in pass 2 only: not in the symbol file
EPS:    .CEQU   7
ZETA:   NOP
ETA:    NOP
THETA:  NOP
IOTA:   NOP
        JMP     NOWHERE         ; never defined: listed as 0000
LATER:  NOP
