" .a48 is asm48's own extension. .asm is shared with other assemblers: for
" such a file use ":set filetype=asm48" or a modeline such as
"   ; vim: filetype=asm48
au BufRead,BufNewFile *.a48 setfiletype asm48
