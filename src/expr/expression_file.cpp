// The expression file: deferred expressions stay in the one in-memory block
// of 1024 elements until it fills; then whole 8,192-byte blocks go to a
// temporary file, and pass 2 reads them back one block at a time.
//
// In every block a continued header (ExprCode::ContinuedHeader) follows the
// last whole expression. In all but the last block it is the header of the
// expression that was newest when the block filled; that expression is
// written again, whole, from slot 0 of the next block. In the last block it
// marks the end.
#include <bit>

#include "base/failure.h"
#include "expr/expression.h"
#include "state/asm_state.h"

static_assert(std::endian::native == std::endian::little,
              "the block image stores element values little-endian");
static_assert(sizeof(ExprState::exprList) == 8192, "a block is 8,192 bytes");

namespace {

void WriteExpressionBlock(AsmState& state) {
    ExprState& expr = state.expr;
    long written =
        host::WriteBlock(expr.expressionFile, expr.exprList.data(), sizeof(expr.exprList));
    if (written < 0) StopOnFileFailure(FileAction::Write, expr.expressionFile.name);
    if (written < static_cast<long>(sizeof(expr.exprList))) {
        ReportError(state, ErrorCode::DiskFull, 0);
    }
}

void CreateExpressionFile(AsmState& state) {
    ExprState& expr = state.expr;
    if (!host::CreateTemporaryStream(expr.expressionFile, kExpressionStreamName)) {
        StopOnFileFailure(FileAction::Create, kExpressionStreamName);
    }
    expr.exprFileCreated = true;
    expr.exprFileExhausted = false;
}

}  // namespace

void FlushExpressionBlock(AsmState& state) {
    ExprState& expr = state.expr;
    if (!expr.exprFileCreated) CreateExpressionFile(state);
    if (expr.exprStart == 0) {
        // The newest expression is complete and fills the block by itself:
        // it stays in this block, and the next one starts empty.
        expr.exprList[expr.exprCount].code = ExprCode::ContinuedHeader;
        WriteExpressionBlock(state);
        expr.exprCount = 0;
        return;
    }
    expr.exprList[expr.exprStart].code = ExprCode::ContinuedHeader;
    WriteExpressionBlock(state);
    int moved = expr.exprCount - expr.exprStart;
    for (int i = 0; i < moved; ++i) expr.exprList[i] = expr.exprList[expr.exprStart + i];
    expr.exprList[0].code = ExprCode::Header;
    expr.exprList[0].value = static_cast<int16_t>(expr.exprList[0].value - expr.exprStart);
    expr.exprCount = static_cast<uint16_t>(moved);
    expr.exprStart = 0;
}

void FinishExpressionFile(AsmState& state) {
    ExprState& expr = state.expr;
    expr.exprList[expr.exprCount].code = ExprCode::ContinuedHeader;
    expr.exprStart = 0;
    if (!expr.exprFileCreated) return;  // pass 2 evaluates from memory
    WriteExpressionBlock(state);
    expr.exprList[0].code = ExprCode::ContinuedHeader;  // pass 2 loads the first block
    if (!host::Rewind(expr.expressionFile))
        StopOnFileFailure(FileAction::Reset, kExpressionStreamName);
}

// Pass 1 writes whole blocks only, so a read that delivers less than a whole
// block means that pass 2 asks for more expressions than were stored.
void LoadExpressionBlock(AsmState& state) {
    ExprState& expr = state.expr;
    if (!expr.exprFileExhausted) {
        long got =
            host::ReadBlock(expr.expressionFile, expr.exprList.data(), sizeof(expr.exprList));
        if (got < 0) StopOnFileFailure(FileAction::Read, expr.expressionFile.name);
        expr.exprStart = 0;
        if (got == static_cast<long>(sizeof(expr.exprList))) return;
        expr.exprFileExhausted = true;
    }
    ReportError(state, ErrorCode::ExprListLostSync, 0);
    expr.exprFailed = true;
}
