#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/kinds.h"
#include "test_support.h"
#include "pass2/pass2.h"
#include "symbols/symbol.h"

namespace {

// The user symbols in walk order, by their names without the padding.
std::vector<std::string> WalkUserSymbols(AsmState& state) {
    LinkSymbolChains(state.symbols);
    std::vector<std::string> names;
    SymbolWalk walk;
    for (NextWalkSymbol(state, walk); walk.current != nullptr; NextWalkSymbol(state, walk)) {
        if (walk.current->kind != Kind::UserSymbol) continue;
        std::string name(walk.current->name.View());
        names.push_back(name.substr(0, name.find(' ')));
    }
    // The end of the walk stays the end.
    NextWalkSymbol(state, walk);
    EXPECT_EQ(walk.current, nullptr);
    return names;
}

TEST(SymbolWalk, BucketOrder) {
    TestRun run("");
    AsmState& state = run.Start();
    EXPECT_TRUE(WalkUserSymbols(state).empty());
    // Class of the first character, then of the second, then the name:
    // '_' and blanks (class 0) before digits, digits before letters.
    for (const char* name : {"ZED", "AB", "A9", "_Q", "B_", "QA", "Q", "AB2", "AA"}) {
        LookupSymbol(state.symbols, Name8::From(name))->kind = Kind::UserSymbol;
    }
    std::vector<std::string> expected{"_Q", "A9", "AA", "AB", "AB2", "B_", "Q", "QA", "ZED"};
    EXPECT_EQ(WalkUserSymbols(state), expected);
}

}  // namespace
