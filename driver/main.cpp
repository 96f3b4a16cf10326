// Process entry: the interpreter on its own thread, the main thread kept
// for the GUI event loop (see start.cpp).
#include "driver.h"

int main(int argc, char **argv) { return zub_start(argc, argv); }
