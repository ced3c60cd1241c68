" Vim syntax file
" Language:     asm48 assembly language (Intel 8048 / MCS-48 and UPI-41)
" Filenames:    *.a48 (and *.asm with ":set filetype=asm48" or a modeline)
"
" The keyword lists hold every predefined name of asm48; the unit test
" editor_words_test.cpp fails when they and the assembler's table differ.

if exists("b:current_syntax")
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

" Names are case-insensitive and made of letters, digits, '_' and '.'.
syn case ignore
syn iskeyword @,48-57,_,.

" Instruction mnemonics.
syn keyword asm48Mnemonic ADD ADDC ANL ANLD CALL CLR CPL DA DEC DIS DJNZ EN ENT0
syn keyword asm48Mnemonic IN INC INS JB0 JB1 JB2 JB3 JB4 JB5 JB6 JB7 JC JF0 JF1
syn keyword asm48Mnemonic JMP JMPP JNC JNI JNIBF JNT0 JNT1 JNZ JOBF JT0 JT1 JTF JZ
syn keyword asm48Mnemonic MOV MOVD MOVP MOVP3 MOVX NOP ORL ORLD OUT OUTL RET RETR
syn keyword asm48Mnemonic RL RLC RR RRC SEL STOP STRT SWAP XCH XCHD XRL

" Register and operand words.
syn keyword asm48Register A C T I F0 F1 R0 R1 R2 R3 R4 R5 R6 R7
syn keyword asm48Register P0 P1 P2 P3 P4 P5 P6 P7 BUS DBB STS PSW
syn keyword asm48Register CNT TCNT TCNTI CLK DMA FLAGS RB0 RB1 MB0 MB1

" Directives. Only the first 8 characters of a name count, so a longer
" word that starts with .SEGMENT or .COMMAND is that directive.
syn keyword asm48Directive .ALIGN .ASSERT .CEQU .CODE .COMMAND .CSET .DB .DRW
syn keyword asm48Directive .DS .DW .EJECT .END .ENDM .EQU .INCLUDE .LOCAL .MACRO .NULL
syn keyword asm48Directive .OPDEF .ORG .PAGE .RS .SEGMENT .SET .TITLE
syn keyword asm48Directive .IF .IFDEF .IFNDEF .ELSE .ENDIF
syn match   asm48Directive "\<\.\%(segment\|command\)\k\+"

" Operator words (they may be redefined, and are then ordinary names).
syn keyword asm48OperatorWord AND OR NOT XOR MOD SHL SHR

syn match asm48Operator "<<\|>>\|<>\|<=\|>=\|[-+*/%&|^~<>=]"
syn match asm48Mark     "[@#]"

" A label is a name followed directly by a colon.
syn match asm48Label "\<[a-z_.]\k*:"

" Numbers: suffix forms (31, 31D, 1FH, 37O, 37Q, 037, 11111B), 0x1F, $1F
" and the prefix forms B'11111 D'31 H'1F X'1F O'37 Q'37. Digits that do not
" belong to the base end the number.
syn match asm48Number "\<\%(0x\x*\|\d\x*[hoq]\=\)"
syn match asm48Number "\$\x*"
syn match asm48Number "\<\%(b'[01]*\|[oq]'\o*\|d'\d*\|[hx]'\x*\)"

" Character constants ('A', '\n', '''); anything longer is an error.
syn match asm48BadCharacter "'[^']*'\="
syn match asm48Character    "'\%(\\\%(x\x\{,2}\|\o\{1,3}\|.\)\|[^\\]\)'" contains=asm48Escape,asm48BadEscape

" Strings run on over line ends until their closing quote.
syn region asm48String start=+"+ skip=+\\\\\|\\"+ end=+"+ contains=asm48Escape,asm48BadEscape

syn match asm48BadEscape contained "\\."
syn match asm48Escape    contained +\\\%(x\x\{,2}\|\o\{1,3}\|[\\'"ontrbf]\)+

syn keyword asm48Todo contained TODO FIXME XXX
syn match asm48Comment ";.*$" contains=asm48Todo,@Spell

" .NULL ignores the rest of its line.
syn match asm48Ignored "\%(\<\.null\>\)\@6<=.*$"

hi def link asm48Mnemonic     Statement
hi def link asm48Register     Identifier
hi def link asm48Directive    PreProc
hi def link asm48OperatorWord Operator
hi def link asm48Operator     Operator
hi def link asm48Mark         Special
hi def link asm48Label        Label
hi def link asm48Number       Number
hi def link asm48Character    Character
hi def link asm48BadCharacter Error
hi def link asm48String       String
hi def link asm48Escape       SpecialChar
hi def link asm48BadEscape    Error
hi def link asm48Todo         Todo
hi def link asm48Comment      Comment
hi def link asm48Ignored      Comment

let b:current_syntax = "asm48"

let &cpo = s:cpo_save
unlet s:cpo_save
