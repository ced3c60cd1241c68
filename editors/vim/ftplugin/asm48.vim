" Vim filetype plugin
" Language:     asm48 assembly language

if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

let s:cpo_save = &cpo
set cpo&vim

" Comments start with ';'. Names are made of letters, digits, '_' and '.'.
setlocal comments=:; commentstring=;\ %s
setlocal iskeyword=@,48-57,_,.
compiler asm48

let b:undo_ftplugin = "setlocal comments< commentstring< iskeyword< makeprg< errorformat<"
      \ . " | unlet! b:current_compiler"

let &cpo = s:cpo_save
unlet s:cpo_save
