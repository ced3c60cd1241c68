// The small text pieces of pass 2: the hexadecimal digit pairs and the
// stepping of the six-digit line number.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pass2/hex_pairs.h"
#include "pass2/pass2.h"
#include "pass2/listing.h"

namespace {

// Every byte value is checked against snprintf's "%02X", and the '?' left in the third cell shows
// that Put writes exactly the two digits and no terminator.
TEST(HexPairs, EveryByteGivesItsTwoUpperCaseDigits) {
    for (int b = 0; b < 256; ++b) {
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", b);
        char out[3] = {'?', '?', '?'};
        hex_pairs::Put(out, static_cast<uint8_t>(b));
        EXPECT_EQ(std::string(out, 2), expected) << b;
        EXPECT_EQ(out[2], '?') << "wrote past the pair for " << b;
    }
}

// Copies exactly kLineNumberDigits characters from digits, so every case string below must have at
// least six digits.
LineNumberText Text(const char* digits) {
    LineNumberText text = kFirstLineNumber;
    std::copy(digits, digits + kLineNumberDigits, text.begin());
    return text;
}

TEST(LineNumber, StepsCarriesAndWraps) {
    struct Case {
        const char* before;
        const char* after;
    };
    // The cases cover a plain step, carries through one to five trailing nines, and the wrap from
    // 999999 to 000000.
    const Case cases[] = {
        {"000001", "000002"}, {"000008", "000009"}, {"000009", "000010"}, {"000099", "000100"},
        {"019999", "020000"}, {"099999", "100000"}, {"123459", "123460"}, {"999998", "999999"},
        {"999999", "000000"}, {"000000", "000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        ListingState listing;
        listing.lineNumberText = Text(c.before);
        AdvanceLineNumber(listing);
        EXPECT_EQ(listing.lineNumberText, Text(c.after));
        // AdvanceLineNumber also keeps the text from before the step in previousLineNumberText.
        EXPECT_EQ(listing.previousLineNumberText, Text(c.before));
    }
}

}  // namespace
