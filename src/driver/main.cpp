// asm48: the 8048 cross-assembler's entry point.
#include "driver/run.h"

int main(int argc, char** argv) { return RunProgram(argc - 1, argv + 1); }
