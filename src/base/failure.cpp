// The failure stop and the words of its report.
#include "base/failure.h"

#include <cstdlib>

#include "host/host.h"

namespace {

// Indexed by FileAction.
constexpr std::string_view kActionTexts[] = {
    "cannot open file",  "cannot create file", "cannot read file",
    "cannot write file", "cannot close file",  "cannot read the time stamp of file",
    "cannot create",     "cannot read",        "cannot write",
    "cannot reset",      "cannot close",       "out of memory for symbol",
};
static_assert(std::size(kActionTexts) == static_cast<size_t>(FileAction::StoreSymbol) + 1,
              "one text per action");

}  // namespace

std::string_view FileActionText(FileAction action) {
    return kActionTexts[static_cast<size_t>(action)];
}

std::string FileFailureText(FileAction action, std::string_view name, std::string_view reason) {
    std::string text = "asm48: ";
    text += FileActionText(action);
    text += ' ';
    text += name;
    text += ": ";
    text += reason;
    return text;
}

namespace {

FailureExit failureExit = std::exit;

}  // namespace

void SetFailureExit(FailureExit exit) { failureExit = exit != nullptr ? exit : std::exit; }

void StopOnFileFailure(FileAction action, std::string_view name) {
    // Taken before any console write can change errno.
    StopOnFileFailure(action, name, host::LastErrorText());
}

void StopOnFileFailure(FileAction action, std::string_view name, std::string_view reason) {
    // A run that stops early leaves the previous outputs as they were.
    host::DiscardOutputs();
    host::ConsoleLine(FileFailureText(action, name, reason));
    host::ConsoleFlush();
    failureExit(1);
    std::exit(1);
}

void StopOnSourceNotRegular(std::string_view name) {
    StopOnFileFailure(FileAction::ReadFile, name, "not a regular file");
}
