/*
 * Hands the command line to Krovnal::Run and returns its exit status.
 */
#include "driver/Krovnal.h"

int main(int argc, char** argv) { return Krovnal::Run(argc, argv); }
