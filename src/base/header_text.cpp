// The listing header's file name and time stamps, built once the source is
// found.
#include "base/header_text.h"

#include <cstdio>

namespace {

// Keeps a field inside the digits it is printed in.
int Clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

}  // namespace

std::string FormatStamp(const std::tm& time) {
    char stamp[32];
    long year = (static_cast<long>(time.tm_year) + 1900) % 10000;
    if (year < 0) year += 10000;
    std::snprintf(stamp, sizeof stamp, "%2d/%02d/%04ld %2d:%02d:%02d",
                  Clamp(time.tm_mon + 1, 1, 12), Clamp(time.tm_mday, 1, 31), year,
                  Clamp(time.tm_hour, 0, 23), Clamp(time.tm_min, 0, 59), Clamp(time.tm_sec, 0, 60));
    return std::string(stamp, 19);
}

void BuildHeaderText(CountedString<255>& headerText, std::string_view sourceName,
                     const std::tm& created, const std::tm& now) {
    headerText.Assign(" File: ");
    headerText.Append(sourceName);
    headerText.Append(" Created: ");
    headerText.Append(FormatStamp(created));
    headerText.Append(" Assembled: ");
    headerText.Append(FormatStamp(now));
}
