// The editor files under editors/ highlight the words of the language from
// lists of their own. These tests hold those lists to the symbol table: every
// predefined name must be there, in the class its kind gives it, and no list
// may name a word that the table lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/kinds.h"
#include "symbols/symbol.h"

namespace {

// Word (upper case) to its class: "mnemonic", "register", "directive" or
// "operator word".
using WordClasses = std::map<std::string, std::string>;

std::string ReadEditorFile(const std::string& relativePath) {
    std::ifstream in(std::string(ASM48_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << relativePath;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Upper(std::string word) {
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return word;
}

// Adds a word of an editor file, failing when the file gives it two classes.
void AddWord(WordClasses& words, const std::string& word, const std::string& wordClass,
             const std::string& file) {
    auto [place, added] = words.emplace(Upper(word), wordClass);
    EXPECT_TRUE(added || place->second == wordClass)
        << file << " lists " << word << " both as " << place->second << " and as " << wordClass;
}

// The class of a predefined name, by the kind the table gives it; empty for
// a kind outside the four classes.
std::string ClassOfKind(uint8_t kind) {
    if (kind <= Kind::LastDirective) return "directive";
    if (kind >= Kind::FirstConditional && kind <= Kind::LastConditional) return "directive";
    if (kind >= Kind::Macro && kind <= Kind::Local) return "directive";
    if (kind >= Kind::Mod && kind <= Kind::Not) return "operator word";
    if (kind >= Kind::FirstMnemonic && kind <= Kind::LastMnemonic) return "mnemonic";
    if (kind >= Kind::Tcnt && kind <= Kind::Psw) return "register";
    return "";
}

// Every predefined name of the symbol table the assembler loads.
WordClasses PredefinedWords() {
    auto table = std::make_unique<SymbolTable>();
    InitSymbolTable(*table);
    WordClasses words;
    for (const Symbol& symbol : table->storage) {
        std::string name(symbol.name.View());
        name.erase(name.find_last_not_of(' ') + 1);
        std::string wordClass = ClassOfKind(symbol.kind);
        EXPECT_FALSE(wordClass.empty()) << name << " has kind " << int{symbol.kind};
        words.emplace(name, wordClass);
    }
    return words;
}

// Both ways: each predefined name is in the file with its class, and each
// word of the file is a predefined name.
void ExpectSameWords(const WordClasses& fileWords, const std::string& file) {
    const WordClasses table = PredefinedWords();
    for (const auto& [name, wordClass] : table) {
        auto found = fileWords.find(name);
        if (found == fileWords.end())
            ADD_FAILURE() << name << " (" << wordClass << ") is missing from " << file;
        else
            EXPECT_EQ(found->second, wordClass) << "class of " << name << " in " << file;
    }
    for (const auto& [word, wordClass] : fileWords)
        EXPECT_TRUE(table.contains(word))
            << file << " lists " << word << " as " << wordClass << ", which asm48 does not know";
}

// The vim syntax file lists the words in ":syn keyword GROUP WORD..." lines.
TEST(EditorWordsTest, VimSyntaxListsThePredefinedNames) {
    const std::string file = "editors/vim/syntax/asm48.vim";
    const std::map<std::string, std::string> groups{{"asm48Mnemonic", "mnemonic"},
                                                    {"asm48Register", "register"},
                                                    {"asm48Directive", "directive"},
                                                    {"asm48OperatorWord", "operator word"}};
    std::istringstream lines(ReadEditorFile(file));
    const std::regex keywordLine(R"(^\s*syn(?:tax)?\s+keyword\s+(\w+)\s+(.*)$)");
    WordClasses words;
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, keywordLine)) continue;
        auto group = groups.find(match[1].str());
        if (group == groups.end()) continue;
        std::istringstream list(match[2].str());
        for (std::string word; list >> word;) AddWord(words, word, group->second, file);
    }
    ExpectSameWords(words, file);
}

// The TextMate grammar has one rule per class in its repository, each a
// plain object whose match is "(?i)(?<![...])(?:WORD|WORD|...)(?![...])",
// included from the top-level patterns.
TEST(EditorWordsTest, VsCodeGrammarListsThePredefinedNames) {
    const std::string file = "editors/vscode/syntaxes/asm48.tmLanguage.json";
    const std::string grammar = ReadEditorFile(file);
    struct Rule {
        const char* key;
        const char* scope;
        const char* wordClass;
    };
    const Rule rules[] = {
        {"mnemonic", "keyword.other.mnemonic.asm48", "mnemonic"},
        {"register", "variable.language.register.asm48", "register"},
        {"directive", "keyword.control.directive.asm48", "directive"},
        {"operator-word", "keyword.operator.word.asm48", "operator word"},
    };
    const std::regex nameField(R"re("name"\s*:\s*"([^"]*)")re");
    const std::regex matchField(R"re("match"\s*:\s*"((?:[^"\\]|\\.)*)")re");
    const std::regex alternatives(R"(\(\?:([^()]*)\))");
    const std::regex plainWord(R"([A-Za-z0-9.]+)");
    WordClasses words;
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.key);
        EXPECT_NE(grammar.find(std::string(R"("include": "#)") + rule.key + '"'), std::string::npos)
            << "the top-level patterns do not include the rule";
        std::smatch body, name, match, list;
        const std::regex ruleObject('"' + std::string(rule.key) + R"re("\s*:\s*\{([^{}]*)\})re");
        ASSERT_TRUE(std::regex_search(grammar, body, ruleObject)) << "no plain rule object";
        const std::string fields = body[1].str();
        ASSERT_TRUE(std::regex_search(fields, name, nameField));
        EXPECT_EQ(name[1].str(), rule.scope);
        ASSERT_TRUE(std::regex_search(fields, match, matchField));
        // JSON doubles the backslashes of the regular expression.
        const std::string pattern = std::regex_replace(match[1].str(), std::regex(R"(\\\\)"), "\\");
        ASSERT_TRUE(std::regex_search(pattern, list, alternatives)) << pattern;
        std::istringstream items(list[1].str());
        for (std::string item; std::getline(items, item, '|');) {
            if (item.starts_with("\\.")) item.erase(0, 1);
            EXPECT_TRUE(std::regex_match(item, plainWord)) << "not a plain word: " << item;
            AddWord(words, item, rule.wordClass, file);
        }
    }
    ExpectSameWords(words, file);
}

}  // namespace
