; Comparisons: 1 or 0, signed, looser than every other operator.
        .EQU    SIZE, 5
        .DB     SIZE = 5, SIZE <> 5, SIZE < 6, SIZE > 6, SIZE <= 5, SIZE >= 6
        .DB     -1 < 1, 0FFFFH > 0, 1 + 1 = 2, 2 = 1 + 1, (1 = 1) + 1, 3 > 2 > 1
        .DB     8 >> 3 = 1, 4 AND 1 = 0, 1 < = 2
        MOV     A,#(LATER >= 10H) * 2 + (LATER < 10H)
        .DW     LATER = 12H, LATER <> 12H
        .SET    LIMIT, LATER > 0
        .DB     LIMIT
LATER:  .END
