// Entry point of the vantaris program: play in a window, or run a script headless.
#include "host/program.h"

int main(int argc, char** argv) { return host::run_program(argc, argv); }
