// The text work of macros: a raw line's start, name lists, the arguments of
// a call, the spellings of locals and the expansion of a body.
#include "source/macro_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string Trimmed(const Name8& name) {
    std::string text(name.View());
    return text.erase(text.find_last_not_of(' ') + 1);
}

TEST(MacroText, RawLineStartTakesLabelsThenTheWord) {
    const RawLineStart start = ReadRawLineStart("A1: b2:\t.endm ; done\r\n");
    ASSERT_EQ(start.labels.size(), 2u);
    EXPECT_EQ(Trimmed(start.labels[0].name), "A1");
    EXPECT_EQ(start.labels[1].column, 5);
    ASSERT_TRUE(start.hasWord);
    EXPECT_EQ(Trimmed(start.word.name), ".ENDM");
    EXPECT_EQ(start.word.column, 9);
    EXPECT_EQ(start.rest, 13u);
    // A line without a word: blank, a comment, a number first.
    for (const char* line : {"", "   \r\n", "; .ENDM", "12 .ENDM", "\"X\""})
        EXPECT_FALSE(ReadRawLineStart(line).hasWord) << line;
}

TEST(MacroText, NameListsAndWhereTheyGoWrong) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
        size_t badColumn;  // 0: the list is good
    };
    const Case cases[] = {
        {"", {}, 0},
        {"  ; nothing\r\n", {}, 0},
        {" loop, Next_1 ,.x\r\n", {"LOOP", "NEXT_1", ".X"}, 0},
        {" LONGNAME99", {"LONGNAME"}, 0},  // 8 significant characters
        {" A B", {"A"}, 4},
        {" A,", {"A"}, 4},
        {" 1X", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Name8> names;
        size_t bad = 0;
        EXPECT_EQ(ReadNameList(c.text, names, bad), c.badColumn == 0);
        EXPECT_EQ(bad, c.badColumn);
        std::vector<std::string> got;
        for (const Name8& n : names) got.push_back(Trimmed(n));
        EXPECT_EQ(got, c.names);
    }
}

TEST(MacroText, ArgumentsSplitAtCommasOutsideParenthesesAndQuotes) {
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   ; comment", {}},
        {" R3", {"R3"}},
        {" A , B\t\r\nNEXT LINE", {"A", "B"}},
        {" (1,2), 3", {"(1,2)", "3"}},
        {" ((1,2),(3)),4", {"((1,2),(3))", "4"}},
        {" \"a,b\", ','", {"\"a,b\"", "','"}},
        {" \"a;b\" ; c,d", {"\"a;b\""}},
        {" A,,B", {"A", "", "B"}},
        {" ,", {"", ""}},
        {" A,", {"A", ""}},
        {" H'1F, 2", {"H'1F", "2"}},                    // a prefixed constant has no closing quote
        {" \"open, string\r\n\"", {"\"open, string"}},  // a string ends with its line here
        {" ')', (", {"')'", "("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitArguments(c.text), c.arguments);
    }
}

TEST(MacroText, LocalSpellingsAreShortAndDistinct) {
    EXPECT_EQ(LocalSpelling(0), "?0");
    EXPECT_EQ(LocalSpelling(35), "?Z");
    EXPECT_EQ(LocalSpelling(36), "?10");
    EXPECT_EQ(LocalSpelling(UINT32_MAX), "?1Z141Z3");  // still within 8 characters
    std::set<std::string> seen;
    for (uint32_t serial = 0; serial < 5000; ++serial) {
        const std::string spelling = LocalSpelling(serial);
        EXPECT_TRUE(seen.insert(Trimmed(Name8::From(spelling))).second) << spelling;
    }
}

std::vector<Replacement> Arguments(std::vector<std::pair<const char*, const char*>> pairs) {
    std::vector<Replacement> replacements;
    for (auto [name, text] : pairs) replacements.push_back({Name8::From(name), text, false});
    return replacements;
}

TEST(MacroText, ExpansionReplacesWholeNamesOutsideQuotesAndComments) {
    struct Case {
        const char* body;
        const char* expanded;
    };
    const std::vector<Replacement> replacements =
        Arguments({{"REG", "R3"}, {"n", "(1+2)"}, {"FF", "99"}});
    const Case cases[] = {
        {"\tADD A,REG\r\n", "\tADD A,R3\r\n"},
        {"\tADD A,reg\r\n", "\tADD A,R3\r\n"},                 // either case
        {"REGS: MOV REG1,N\r\n", "REGS: MOV REG1,(1+2)\r\n"},  // whole names only
        {" .DB \"REG\", 'N', N ; REG N\r\n", " .DB \"REG\", 'N', (1+2) ; REG N\r\n"},
        {" .DB H'FF, $FF, 0FFH, FF.1, FF\r\n", " .DB H'FF, $FF, 0FFH, FF.1, 99\r\n"},
        {" .DB \"a\r\nREG\" REG\r\n", " .DB \"a\r\nREG\" R3\r\n"},  // a string runs over lines
        {" ; x\x08 REG\r\n", " ; x\x08 R3\r\n"},                    // a comment ends at BS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string out;
        EXPECT_TRUE(ExpandBody(c.body, replacements, out));
        EXPECT_EQ(out, c.expanded);
    }
    // Eight significant characters, as everywhere in the language.
    std::string out;
    EXPECT_TRUE(ExpandBody("PARAMETER9", Arguments({{"PARAMETE", "X"}}), out));
    EXPECT_EQ(out, "X");
}

TEST(MacroText, OnlyTheExpanderWritesTheLocalMark) {
    std::vector<Replacement> replacements = Arguments({{"P", "?0"}});
    replacements.push_back({Name8::From("LOOP"), LocalSpelling(0), true});
    struct Case {
        const char* body;
        bool made;
    };
    const Case cases[] = {
        {"LOOP: DJNZ R7,LOOP\r\n", true},
        {" .DB \"?0\", '?' ; ?0\r\n", true},  // quoted and commented marks are text
        {" JMP ?0\r\n", false},               // written in the body
        {" JMP P\r\n", false},                // brought by an argument
        {" JMP H'?0\r\n", false},             // the constant's digits stop before it
        {" .DB \"\", \"?\r\n", true},
        {" ; a\x01?0\r\n", false},  // a control character ends the comment
        // Escapes as the scanner takes them: \" stays in its string.
        {" .DB \"\\\"\", ?0\r\n", false},
        {" .DB \"\\\", ?0\"\r\n", true},
        {" .DB '\\'', ?0\r\n", false},
        {" .DB \"\\x4?0\"\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string out;
        EXPECT_EQ(ExpandBody(c.body, replacements, out), c.made);
    }
    // An argument that opens a string does not hide a mark of the body.
    std::string out;
    EXPECT_FALSE(ExpandBody(" .DB Q, \"?0\"\r\n", Arguments({{"Q", "\""}}), out));
}

}  // namespace
