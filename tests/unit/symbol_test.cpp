/*
 * Unit tests of the symbol table: the character classes that choose a bucket, the predefined rows
 * InitSymbolTable loads, lookups that create user symbols, and the chains LinkSymbolChains builds.
 * Each fixture test starts from a freshly initialised table. Chain links the chains and reads one
 * bucket's names with their padding trimmed. CheckInvariants walks all 38 by 38 buckets, checking
 * order, back links, bucket placement and the chainOrder/chainStarts index against each other.
 * Lookups append to storage, so a new symbol's index is its position after the predefined names,
 * and buckets are read only after a link.
 */
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/kinds.h"

namespace {

// The predefined names take the first indices; user names follow them.
constexpr uint32_t kPredefined = std::tuple_size_v<decltype(kPredefinedNames)>;

class SymbolTableTest : public testing::Test {
protected:
    void SetUp() override { InitSymbolTable(table); }
    // Name8::From pads a name with blanks to eight characters and folds case, so "newname" finds
    // the symbol made for "NEWNAME".
    Symbol* Lookup(std::string_view name) { return LookupSymbol(table, Name8::From(name)); }
    // The names of the chain of bucket [i][j], head to tail, once linked.
    std::vector<std::string> Chain(int i, int j) {
        LinkSymbolChains(table);
        std::vector<std::string> names;
        for (Symbol* s = table.buckets[i][j]; s != nullptr; s = s->next) {
            std::string name(s->name.View());
            // Trims the blank padding, so "A       " reads back as "A"; an all-blank name would
            // give npos + 1 = 0 and an empty string.
            names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
        }
        return names;
    }
    // Once linked, every chain sorted, linked both ways, in the bucket of its
    // hash and in the chain order; returns the number of symbols met.
    size_t CheckInvariants() {
        LinkSymbolChains(table);
        size_t count = 0;
        for (int i = 0; i < 38; ++i) {
            for (int j = 0; j < 38; ++j) {
                const Symbol* prev = nullptr;
                // Buckets are flattened as i * 38 + j; this bucket's entries in chainOrder start
                // at chainStarts of that number, and the next bucket's start is this one's end.
                uint32_t position = table.chainStarts[static_cast<size_t>(i * 38 + j)];
                for (const Symbol* s = table.buckets[i][j]; s != nullptr; s = s->next) {
                    // chainOrder holds symbol indices in chain order, so position advances in step
                    // with the linked list.
                    EXPECT_EQ(table.chainOrder[position++], s->index);
                    EXPECT_EQ(s->prev, prev);
                    if (prev != nullptr) {
                        // Strictly below zero, so a repeated name in one chain fails as surely as
                        // a misordered one.
                        EXPECT_LT(prev->name.Compare(s->name), 0);
                    }
                    // The row comes from the class of the first character, the column from the
                    // class of the second.
                    EXPECT_EQ(HashClass(static_cast<uint8_t>(s->name.chars[0])), i);
                    EXPECT_EQ(HashClass(static_cast<uint8_t>(s->name.chars[1])), j);
                    // Every stored name is eight characters long, padding included.
                    EXPECT_EQ(s->name.length, 8);
                    prev = s;
                    ++count;
                }
                EXPECT_EQ(position, table.chainStarts[static_cast<size_t>(i * 38 + j + 1)]);
            }
        }
        // With each position matched above and the total equal to chainOrder's size, no symbol is
        // missing from the index or listed twice.
        EXPECT_EQ(table.chainOrder.size(), count);
        return count;
    }

    SymbolTable table;
};

// Digits map to 1..10 and letters to 11..37 in either case; every other byte is 0. Class 22 is
// never used: 'K' is 21 and 'L' is 23, so 'M' lands on 24. The loop over all 256 byte values
// checks that no byte reaches 22 and none exceeds 37.
TEST(HashClass, Classes) {
    struct Case {
        uint8_t c;
        int hashClass;
    };
    // clang-format off
    const Case cases[] = {{'0', 1},  {'9', 10}, {'A', 11}, {'a', 11}, {'K', 21}, {'k', 21},
                          {'L', 23}, {'l', 23}, {'Z', 37}, {'z', 37}, {'.', 0},  {'_', 0},
                          {' ', 0},  {0, 0},    {'@', 0},  {'[', 0},  {'`', 0},  {'{', 0},
                          {'/', 0},  {':', 0},  {128, 0},  {255, 0},  {'M', 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.c});
        EXPECT_EQ(HashClass(c.c), c.hashClass);
    }
    for (int c = 0; c < 256; ++c) {
        EXPECT_NE(HashClass(static_cast<uint8_t>(c)), 22);
        EXPECT_LE(HashClass(static_cast<uint8_t>(c)), 37);
    }
}

// storage holding exactly kPredefined symbols and the set holding kPredefined distinct names
// together show that no row was merged into another.
TEST_F(SymbolTableTest, PredefinedNamesAreAllLoadedAndDistinct) {
    EXPECT_EQ(table.storage.size(), kPredefined);
    EXPECT_EQ(CheckInvariants(), kPredefined);
    std::set<std::string> names;
    for (const PredefinedName& row : kPredefinedNames) names.insert(row.name);
    EXPECT_EQ(names.size(), kPredefined);
    for (const Symbol& s : table.storage) {
        EXPECT_TRUE(s.defined);
        EXPECT_TRUE(s.known);
        EXPECT_FALSE(s.listed);
        EXPECT_EQ(s.level, 1);
    }
}

// "mov" in lower case finds the MOV row. For these rows MayDefine matches redefinable, and only
// the operator words MOD, AND, OR, XOR, SHL, SHR and NOT are redefinable.
TEST_F(SymbolTableTest, PredefinedRows) {
    struct Case {
        const char* name;
        int kind;
        int value;
        bool redefinable;
    };
    // clang-format on
    // clang-format off
    const Case cases[] = {
        {"mov", Kind::Mov, 0, false},      {"ADD", 74, 0, false},        {"OUT", 90, 0, false},
        {"OUTL", 129, 0, false},           {"JNZ", 130, 0, false},       {"JB0", 107, 0, false},
        {"JB5", 112, 5, false},            {"JB7", 114, 7, false},       {"MOVP3", 131, 0, false},
        {"MOVD", 133, 0, false},           {"STOP", 135, 0, false},      {"SEL", 137, 0, false},
        {"NOP", 123, 0, false},            {"TCNT", 138, 0, false},      {"R0", 139, 0, false},
        {"R3", 139, 3, false},             {"R7", 139, 7, false},        {"P0", 140, 0, false},
        {"P7", 140, 7, false},             {"A", 141, 0, false},         {"FLAGS", 144, 0, false},
        {"T", 151, 0, false},              {"TCNTI", 154, 0, false},     {"I", 155, 0, false},
        {"PSW", 161, 0, false},            {".NULL", 0, 0, false},       {".ORG", 4, 0, false},
        {".CODE", Kind::Code, 0, false},   {".SEGMENT", 13, 0, false},   {".COMMAND", 18, 0, false},
        {".END", 17, 0, false},            {"MOD", Kind::Mod, 0, true},  {"AND", Kind::And, 0, true},
        {"OR", Kind::Or, 0, true},         {"XOR", Kind::Xor, 0, true},  {"SHL", Kind::Shl, 0, true},
        {"SHR", Kind::Shr, 0, true},       {"NOT", Kind::Not, 0, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Symbol* s = Lookup(c.name);
        EXPECT_EQ(s->kind, c.kind);
        EXPECT_EQ(s->value, c.value);
        EXPECT_EQ(s->redefinable, c.redefinable);
        EXPECT_EQ(MayDefine(*s), c.redefinable);
    }
    // Looking up names that already exist must not add symbols.
    EXPECT_EQ(table.storage.size(), kPredefined);  // nothing was created
}

TEST_F(SymbolTableTest, LoadOrder) {
    // clang-format off
    const std::pair<int, const char*> rows[] = {
        {0, "ADD"}, {2, "OUT"},    {17, "OUTL"},  {39, "JB0"},  {46, "JB7"},   {50, "MOV"},
        {62, "NOP"}, {63, "R0"},   {71, "P0"},    {79, "A"},    {98, "PSW"},   {99, ".NULL"},
        {111, ".CODE"}, {117, ".END"}, {118, ".ALIGN"}, {119, ".ASSERT"}, {120, ".INCLUDE"},
        {121, ".MACRO"}, {123, ".LOCAL"}, {124, "AND"}, {130, "SHR"},
    };
    // clang-format on
    for (auto [index, name] : rows) EXPECT_STREQ(kPredefinedNames[index].name, name);
    // Mnemonic codes: 73..137 without 134 and 136, each once.
    std::set<int> codes;
    for (int i = 0; i < 63; ++i) codes.insert(kPredefinedNames[i].kind);
    // 63 distinct codes from 63 rows means no kind repeats; with both ends and the two gaps
    // checked, the codes fill the range exactly.
    EXPECT_EQ(codes.size(), 63u);
    EXPECT_EQ(*codes.begin(), Kind::FirstMnemonic);
    EXPECT_EQ(*codes.rbegin(), Kind::LastMnemonic);
    EXPECT_FALSE(codes.count(134) || codes.count(136));
}

// The first user name gets index kPredefined; SymbolAt returns nullptr one past the last symbol.
TEST_F(SymbolTableTest, NewSymbolsAndRepeatedLookups) {
    Symbol* s = Lookup("NEWNAME");
    EXPECT_EQ(s->kind, Kind::Undefined);
    EXPECT_FALSE(s->known || s->defined || s->listed);
    EXPECT_TRUE(s->redefinable);
    EXPECT_EQ(s->level, 1);
    EXPECT_EQ(s->value, 0);
    EXPECT_TRUE(MayDefine(*s));
    EXPECT_EQ(s->index, kPredefined);
    EXPECT_EQ(SymbolAt(table, kPredefined), s);
    EXPECT_EQ(SymbolAt(table, kPredefined + 1), nullptr);
    EXPECT_EQ(Lookup("newname"), s);
    // Looking up an already padded name finds the same symbol, so From leaves a padded name as it
    // is.
    EXPECT_EQ(LookupSymbol(table, s->name), s);
    EXPECT_EQ(table.storage.size(), kPredefined + 1);

    // Once a symbol is defined, MayDefine follows redefinable.
    s->defined = true;
    s->redefinable = false;
    EXPECT_FALSE(MayDefine(*s));
    s->redefinable = true;
    EXPECT_TRUE(MayDefine(*s));
}

TEST_F(SymbolTableTest, Buckets) {
    // "A" (the predefined register) is alone in [11][0], because the blank after it has class 0.
    Lookup("A1");
    Lookup("AB");
    EXPECT_EQ(Chain(11, 0), (std::vector<std::string>{"A"}));
    // Digits take the classes 1..10, so "A1" is in [11][2] and "A0" in [11][1].
    EXPECT_EQ(Chain(11, 2), (std::vector<std::string>{"A1"}));
    EXPECT_EQ(Chain(11, 1), (std::vector<std::string>{}));
    EXPECT_EQ(Chain(11, 12), (std::vector<std::string>{"AB"}));
    Lookup("_X");
    Lookup(".X");
    // '.' and '_' are both class 0, so ".X" and "_X" share bucket [0][35]; within the chain ".X"
    // sorts first.
    EXPECT_EQ(Chain(0, 35), (std::vector<std::string>{".X", "_X"}));
    // Row 0 holds the directives.
    EXPECT_EQ(Chain(0, 13), (std::vector<std::string>{".CEQU", ".CODE", ".COMMAND", ".CSET"}));
    EXPECT_EQ(Chain(0, 11), (std::vector<std::string>{".ALIGN", ".ASSERT"}));
    // Four new names were created on top of the predefined ones.
    EXPECT_EQ(CheckInvariants(), kPredefined + 4);
}

// Names are inserted out of order. After linking, "ZZ" comes before "ZZ0" and "ZZ25" falls between
// "ZZ2" and "ZZ3", because blank padding sorts below digits.
TEST_F(SymbolTableTest, ChainsStaySortedWhateverTheInsertionOrder) {
    Lookup("ZZ2");
    Lookup("ZZ1");
    Lookup("ZZ3");
    EXPECT_EQ(Chain(37, 37), (std::vector<std::string>{"ZZ1", "ZZ2", "ZZ3"}));
    Lookup("ZZ0");
    Lookup("ZZ25");
    Lookup("ZZ");
    EXPECT_EQ(Chain(37, 37), (std::vector<std::string>{"ZZ", "ZZ0", "ZZ1", "ZZ2", "ZZ25", "ZZ3"}));
    EXPECT_EQ(CheckInvariants(), kPredefined + 6);
}

TEST_F(SymbolTableTest, ManySymbolsKeepTheirPlaceAndIndex) {
    // A fixed seed keeps the 20000 names the same on every run.
    std::mt19937 random(8048);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._";
    Symbol* first = Lookup("FIRST");
    std::set<std::string> seen;
    for (const Symbol& s : table.storage) seen.insert(std::string(s.name.View()));
    for (int n = 0; n < 20000; ++n) {
        // Names are 1 to 8 characters long, drawn from the 38 characters that have their own hash
        // class or share class 0.
        std::string name(1 + random() % 8, ' ');
        for (char& c : name) c = alphabet[random() % 38];
        // No generated name starts with a digit.
        if (name[0] >= '0' && name[0] <= '9') name[0] = 'Q';
        size_t before = table.storage.size();
        Symbol* s = Lookup(name);
        // The padded view is what is compared, so a random name equal to a predefined one counts
        // as not new and must not grow storage.
        bool isNew = seen.insert(std::string(Name8::From(name).View())).second;
        EXPECT_EQ(table.storage.size(), before + (isNew ? 1 : 0));
        if (isNew) {
            EXPECT_EQ(s->kind, Kind::Undefined);
        }
        EXPECT_EQ(SymbolAt(table, s->index), s);
    }
    // The pointer handed out first is still the one returned after all the growth.
    EXPECT_EQ(Lookup("FIRST"), first);
    EXPECT_EQ(std::string(first->name.View()), "FIRST   ");
    EXPECT_EQ(CheckInvariants(), table.storage.size());
}

// Every name in one bucket, in scrambled order: the chain stays sorted and
// complete, every lookup finds the symbol it created, and the index survives
// its own growth and a reset of the table.
TEST_F(SymbolTableTest, NamesThatShareTheirFirstTwoCharacters) {
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> names;
    for (uint32_t n = 0; n < 30000; ++n) {
        // Each name is "WZ" followed by four base-36 digits of the scrambled number, lowest digit
        // first, so every name falls into bucket [W][Z].
        uint32_t scrambled = (n * 1000003u) % (36u * 36u * 36u * 36u);
        std::string name = "WZ";
        for (int i = 0; i < 4; ++i, scrambled /= 36) name += digits[scrambled % 36];
        names.push_back(name);
    }
    std::vector<Symbol*> created;
    for (const std::string& name : names) created.push_back(Lookup(name));
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(Lookup(names[i]), created[i]) << names[i];
        // Indices follow creation order, one per new name.
        ASSERT_EQ(created[i]->index, kPredefined + i);
    }
    std::set<std::string> sorted(names.begin(), names.end());
    EXPECT_EQ(Chain(HashClass('W'), HashClass('Z')),
              std::vector<std::string>(sorted.begin(), sorted.end()));
    EXPECT_EQ(CheckInvariants(), kPredefined + names.size());

    // Reinitialising drops every user symbol: the next new name takes kPredefined again, and the
    // predefined rows are back.
    InitSymbolTable(table);
    EXPECT_EQ(table.storage.size(), kPredefined);
    EXPECT_EQ(Lookup("WZ00")->index, kPredefined);
    EXPECT_EQ(Lookup("MOV")->kind, Kind::Mov);
    EXPECT_EQ(CheckInvariants(), kPredefined + 1);
}

// Names in ascending order, linked; then names that come between them and
// one before all: linked anew, the chain is sorted and complete again.
TEST_F(SymbolTableTest, AscendingNamesAndNamesBetweenThem) {
    std::set<std::string> sorted;
    for (int n = 0; n < 300; ++n) {
        char name[9];
        // The even numbers 0000..0598 fit "QQ%04d" in nine bytes, terminator included.
        std::snprintf(name, sizeof name, "QQ%04d", 2 * n);
        Lookup(name);
        sorted.insert(name);
    }
    EXPECT_EQ(Chain(HashClass('Q'), HashClass('Q')),
              std::vector<std::string>(sorted.begin(), sorted.end()));
    // The odd names go in from n = 299 down by 7 (QQ0599, QQ0585, … QQ0011), and "QQ" sorts ahead
    // of them all through its blank padding.
    for (int n = 299; n >= 0; n -= 7) {
        char name[9];
        std::snprintf(name, sizeof name, "QQ%04d", 2 * n + 1);
        Lookup(name);
        sorted.insert(name);
    }
    Lookup("QQ");
    sorted.insert("QQ");
    EXPECT_EQ(Chain(HashClass('Q'), HashClass('Q')),
              std::vector<std::string>(sorted.begin(), sorted.end()));
    EXPECT_EQ(CheckInvariants(), kPredefined + sorted.size());
}

// Without InitSymbolTable there are no predefined names, so "B" takes index 0 and "A" index 1.
// Linking still places each symbol by hash class, not by creation order.
TEST(SymbolTableWithoutInit, LookupStillWorks) {
    SymbolTable table;
    Symbol* b = LookupSymbol(table, Name8::From("B"));
    Symbol* a = LookupSymbol(table, Name8::From("A"));
    EXPECT_EQ(LookupSymbol(table, Name8::From("B")), b);
    EXPECT_EQ(a->index, 1u);
    LinkSymbolChains(table);
    EXPECT_EQ(table.buckets[11][0], a);
    EXPECT_EQ(table.buckets[12][0], b);
}

}  // namespace
