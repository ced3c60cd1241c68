// The listing header's time stamps and layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/header_text.h"

namespace {

// Builds a std::tm the way it stores dates: the year counts from 1900 and the month from zero, so
// Moment(1988, 5, 7, ...) gives tm_year 88 and tm_mon 4; the fields not set stay zero.
std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Each expected stamp is 19 characters: month and hour are padded with a space, while day, minute
// and second are padded with a zero.
TEST(HeaderText, Stamps) {
    struct Case {
        std::tm time;
        std::string stamp;
    };
    const std::vector<Case> cases = {
        {Moment(1988, 5, 7, 9, 5, 3), " 5/07/1988  9:05:03"},
        {Moment(2026, 12, 10, 14, 30, 0), "12/10/2026 14:30:00"},
        {Moment(2000, 1, 1, 0, 0, 0), " 1/01/2000  0:00:00"},
        {Moment(1999, 10, 31, 23, 59, 59), "10/31/1999 23:59:59"},
        // Out-of-range fields never widen the stamp.
        {Moment(12345, 13, 99, -1, 100, 61), "12/31/2345  0:59:60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(FormatStamp(c.time), c.stamp);
    }
}

TEST(HeaderText, Layout) {
    CountedString<255> header;
    // The file's time comes before the assembly time, and the header shows them in that order
    // after the name.
    BuildHeaderText(header, "B:\\SRC\\PROG.ASM", Moment(1988, 5, 7, 9, 5, 3),
                    Moment(2026, 12, 10, 14, 30, 0));
    EXPECT_EQ(
        header.View(),
        " File: B:\\SRC\\PROG.ASM Created:  5/07/1988  9:05:03 Assembled: 12/10/2026 14:30:00");
}

}  // namespace
