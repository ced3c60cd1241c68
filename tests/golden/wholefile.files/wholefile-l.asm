; The source: an argument that names an existing file is the source as a
; whole, "-l" and all; its outputs are WHOLEFILE-L.LST, .OBJ and .sym.
        NOP
