; Labels and equates only: no code, so the object file is the end record.
        .EQU    PORTS, 3
HERE:
THERE:  .CEQU   HERE + 2
