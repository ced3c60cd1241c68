        .COMMAND -O +AM +D +H12 +W40 +PLP: -S
        .TITLE  "segment files in S-records, short pages"
        .SEGMENT BOOT, 0
        .SEGMENT TABLE, 300H
        BOOT
START:  MOV A,#HIGH
        JMP MAIN
        TABLE
HIGH:   .DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20
        .DW START, MAIN
        .COMMAND -L
        .DB "hidden"
        .COMMAND +L
        BOOT
MAIN:   JMPP @A
        .COMMAND +AI -D +S +M0 +Q
        .END START
