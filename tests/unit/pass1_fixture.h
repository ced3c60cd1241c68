// Runs the whole of pass 1 over a small source and reads back the record
// stream, record by record, for the pass-1 unit tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pass1/pass1.h"
#include "pass1/records.h"
#include "base/kinds.h"
#include "symbols/symbol.h"
#include "test_support.h"

// The number of field bytes that follow each record type.
inline int RecordFieldCount(uint8_t type) {
    switch (type) {
        case 1: case 17: case 28: case 29: case 30: return 1;
        case 2: case 13: case 15: case 16: case 18: case 26: return 2;
        default: return (type >= 3 && type <= 8) ? type : 0;
    }
}

// Reads records through ReadRecordByte up to and including the end record;
// stops after `limit` bytes if no end record comes.
inline std::vector<uint8_t> ReadStream(AsmState& state, size_t limit = 1u << 20) {
    std::vector<uint8_t> bytes;
    while (bytes.size() < limit) {
        uint8_t type = ReadRecordByte(state);
        bytes.push_back(type);
        for (int i = RecordFieldCount(type); i > 0; --i) bytes.push_back(ReadRecordByte(state));
        if (type == Record::End) break;
    }
    return bytes;
}

// A source assembled by pass 1, with the options set before the run.
struct PassOneRun {
    TestRun run;
    std::vector<uint8_t> stream;

    explicit PassOneRun(std::string_view source, int16_t machineLevel = 1,
                        bool listingOn = true)
        : run(source) {
        run.options().machineLevel = machineLevel;
        run.options().listingOn = listingOn;
        AsmState& s = run.OpenSource();
        RunPassOne(s);
        s.inPassOne = false;
        stream = ReadStream(s);
    }
    AsmState& state() { return run.state(); }
    Symbol& Sym(std::string_view name) {
        return *LookupSymbol(run.state().symbols, Name8::From(name));
    }
    bool TempFileExists() { return state().records.file.IsOpen(); }
};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}
