; Not assembled: --help shows the usage and ends.
        NOP
