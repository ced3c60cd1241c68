// Diagnostics as "FILE:LINE:COLUMN: class: text" lines on standard error.
#include "base/gnu_diagnostics.h"

#include "base/diagnostics.h"
#include "host/host.h"

std::string FormatGnuDiagnostic(std::string_view file, uint32_t line, int code, uint8_t column,
                                std::string_view text) {
    std::string_view message = text.empty() ? MessageText(code) : text;
    std::string result(file);
    result += ':';
    result += std::to_string(line);
    if (column != 0) {
        result += ':';
        result += std::to_string(column);
    }
    result += MessageClass(code) == 'E' ? ": error: " : ": warning: ";
    result += message;
    return result;
}

void PutGnuDiagnostic(std::string_view file, uint32_t line, int code, uint8_t column,
                      std::string_view text) {
    host::ErrorLine(FormatGnuDiagnostic(file, line, code, column, text));
}
