// asm48: the 8048 cross-assembler's entry point.
#include "driver/run.h"
#include "host/host.h"

int main(int argc, char** argv) {
    // A run ended by a signal leaves no pending output behind.
    host::DiscardOutputsOnSignals();
    return RunProgram(argc - 1, argv + 1);
}
