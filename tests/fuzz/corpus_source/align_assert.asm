; .ALIGN and .ASSERT: known and forward values, fills, gaps across 10000H
	.ORG 3
T1:	.ALIGN 8
	.ALIGN 16, 0FFH
	.ALIGN 3
	.ALIGN LATER, 0
	.ASSERT (T1 >> 8) = (TEND >> 8), "table crosses a page"
	.ASSERT T1 <> 8
	.ASSERT (LATER >= 2) AND (LATER <= 4), "range"
	.ASSERT * < 100H, 
	.DB 1 = 1, 2 <> 2, -1 < 0, 3 > 4
TEND:	.EQU LATER, 3
	.ORG 0FFF0H
	.ALIGN 2048, 76H
	.END
