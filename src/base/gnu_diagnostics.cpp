// Diagnostics as "FILE:LINE:COLUMN: class: text" lines on standard error.
#include "base/gnu_diagnostics.h"

#include "base/diagnostics.h"
#include "host/host.h"

std::string FormatGnuDiagnostic(std::string_view file, uint32_t line, int code, uint8_t column) {
    std::string text(file);
    text += ':';
    text += std::to_string(line);
    if (column != 0) {
        text += ':';
        text += std::to_string(column);
    }
    text += MessageClass(code) == 'E' ? ": error: " : ": warning: ";
    text += MessageText(code);
    return text;
}

void PutGnuDiagnostic(std::string_view file, uint32_t line, int code, uint8_t column) {
    host::ErrorLine(FormatGnuDiagnostic(file, line, code, column));
}
