// The listing header's file name and time stamps, built once the source is
// found.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "base/text.h"

// Builds " File: NAME Created: STAMP Assembled: STAMP" from the open source
// file's last-write time and the present time.
void BuildHeaderText(CountedString<255>& headerText, std::string_view sourceName,
                     const std::tm& created, const std::tm& now);
// The 19-character stamp " 5/07/1988  9:05:03".
std::string FormatStamp(const std::tm& time);
