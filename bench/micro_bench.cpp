// Micro-benchmarks of the three hot paths of a run: the scanner over a
// realistic source text, LookupSymbol (hits on predefined and user names,
// insertions of names spread over the buckets or all in one bucket), and the
// listing writer listing full lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "state/asm_state.h"
#include "pass2/pass2.h"
#include "base/kinds.h"
#include "symbols/symbol.h"
#include "test_support.h"
#include "pass2/listing.h"
#include "source/reader.h"
#include "source/scanner.h"

namespace {

// About 64 KB of source in the style of bench/generate.py: labels, every
// kind of operand, comments, blank lines, CR LF.
std::string SampleSource() {
    const char* block =
        "\r\n"
        "; ---- routine\r\n"
        "SEND%04X:\r\n"
        "\tMOV\tR7,#12\r\n"
        "LOOP%04X:\tMOV\tA,@R0\t\t; next byte\r\n"
        "\tJZ\tSKIP%04X\r\n"
        "\tADD\tA,#0A5H\r\n"
        "\tOUTL\tP1,A\r\n"
        "SKIP%04X:\tINC\tR0\r\n"
        "\tDJNZ\tR7,LOOP%04X\r\n"
        "\t.DB\t\"OK\",0DH,0\r\n"
        "\tCALL\tSEND%04X\r\n"
        "\tRET\r\n";
    std::string text;
    char line[512];
    for (int i = 0; text.size() < 64 * 1024; ++i) {
        std::snprintf(line, sizeof line, block, i, i, i, i, i, i);
        text += line;
    }
    return text;
}

// A name as the scanner builds it: upper case, blank-padded.
Name8 NameOf(const std::string& text) { return Name8::From(text); }

std::vector<Name8> UserNames(size_t count, bool oneBucket) {
    const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char* stems[] = {"LOOP", "WAIT", "SEND", "NEXT", "DONE", "SKIP", "INIT", "TEST"};
    std::vector<Name8> names;
    for (size_t n = 0; n < count; ++n) {
        size_t scrambled = (n * 1000003u) % (36u * 36u * 36u * 36u);
        std::string name = oneBucket ? "WZ" : stems[n % 8];
        for (int i = 0; i < 4; ++i, scrambled /= 36) name += digits[scrambled % 36];
        names.push_back(NameOf(name));
    }
    return names;
}

// Scans the whole sample source token by token, as pass 1 does.
void BM_ScanTokens(benchmark::State& bench) {
    std::string source = SampleSource();
    TestRun run(source);
    AsmState& state = run.Start();
    for (auto _ : bench) {
        RestartSource(state, true);
        state.sourceEnded = false;
        int tokens = 0;
        while (!state.sourceEnded) {
            NextToken(state);
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * source.size()));
}
BENCHMARK(BM_ScanTokens);

void BM_LookupPredefined(benchmark::State& bench) {
    SymbolTable table;
    InitSymbolTable(table);
    std::vector<Name8> names;
    for (const char* word : {"MOV", "A", "R0", "ADD", "JZ", "@", "DJNZ", "R7", "INC", "CALL"})
        names.push_back(NameOf(word));
    size_t i = 0;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(LookupSymbol(table, names[i]));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_LookupPredefined);

// Hits on user names in a table of `range(0)` of them, in scrambled order.
void BM_LookupUserNames(benchmark::State& bench) {
    SymbolTable table;
    InitSymbolTable(table);
    std::vector<Name8> names = UserNames(static_cast<size_t>(bench.range(0)), false);
    for (const Name8& name : names) LookupSymbol(table, name);
    std::mt19937 random(8048);
    std::vector<size_t> order(names.size());
    for (size_t& o : order) o = random() % names.size();
    size_t i = 0;
    for (auto _ : bench) {
        benchmark::DoNotOptimize(LookupSymbol(table, names[order[i]]));
        i = i + 1 == order.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_LookupUserNames)->Arg(1000)->Arg(200000);

// Inserting `range(0)` new names into a fresh table; range(1) puts them all
// in one bucket (the worst case of the sorted chains).
void BM_InsertNames(benchmark::State& bench) {
    std::vector<Name8> names = UserNames(static_cast<size_t>(bench.range(0)), bench.range(1) != 0);
    SymbolTable table;
    for (auto _ : bench) {
        InitSymbolTable(table);
        for (const Name8& name : names) benchmark::DoNotOptimize(LookupSymbol(table, name));
    }
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations() * names.size()));
}
BENCHMARK(BM_InsertNames)->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1});

// Lists every line of the sample source as a full line with two code bytes,
// as pass 2 does for record 20.
void BM_ListFullLines(benchmark::State& bench) {
    std::string source = SampleSource();
    size_t lines = 0;
    for (char c : source) lines += c == '\n';
    TestRun run(source);
    AsmState& state = run.Start();
    state.inPassOne = false;
    OpenListing(state);
    for (auto _ : bench) {
        RestartSource(state, true);
        for (size_t i = 0; i < lines; ++i) {
            state.pass2.pendingBytes[0] = 0x23;
            state.pass2.pendingBytes[1] = static_cast<uint8_t>(i);
            state.pass2.pendingCount = 2;
            state.pass2.currentAddress = static_cast<uint16_t>(state.pass2.currentAddress + 2);
            ListFullLine(state);
        }
    }
    FlushListing(state);
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * source.size()));
    bench.SetItemsProcessed(static_cast<int64_t>(bench.iterations() * lines));
}
BENCHMARK(BM_ListFullLines);

}  // namespace

BENCHMARK_MAIN();
