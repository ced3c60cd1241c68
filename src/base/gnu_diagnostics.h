// Diagnostics in the form that editors and build tools read
// (--gnu-diagnostics): one line on standard error per diagnostic, written at
// the moment the console shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "FILE:LINE:COLUMN: error: TEXT" (or "warning", by the message's class);
// without ":COLUMN" when the column is 0, which marks no column. TEXT is
// `text`, or the message of `code` when `text` is empty.
std::string FormatGnuDiagnostic(std::string_view file, uint32_t line, int code, uint8_t column,
                                std::string_view text = {});

// Writes that line on standard error; `line` is the line's number in the
// source file. The run's shorthand (state/asm_state.h) writes it only when
// the option is given, with the text of the current line's diagnostics
// (DiagnosticText).
void PutGnuDiagnostic(std::string_view file, uint32_t line, int code, uint8_t column,
                      std::string_view text = {});
