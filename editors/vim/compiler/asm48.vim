" Vim compiler file
" Compiler:     asm48, with --gnu-diagnostics
"
" :make assembles the current file; its diagnostics, one line each on
" standard error, fill the quickfix list:
"   FILE:LINE:COLUMN: error: TEXT
"   FILE:LINE:COLUMN: warning: TEXT
"   FILE:LINE: warning: TEXT          (a diagnostic without a column)
" Set g:asm48_program to run another asm48 than the one in PATH.

if exists("current_compiler")
  finish
endif
let current_compiler = "asm48"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

let s:program = get(g:, 'asm48_program', 'asm48')
if s:program =~# '[^A-Za-z0-9_./~+-]'
  let s:program = shellescape(s:program)
endif
execute 'CompilerSet makeprg=' . escape(s:program . ' --gnu-diagnostics %', ' \|"')
unlet s:program

CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,
                       \%f:%l:%c:\ %tarning:\ %m,
                       \%f:%l:\ %trror:\ %m,
                       \%f:%l:\ %tarning:\ %m,
                       \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
