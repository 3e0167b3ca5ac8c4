/*
 * Hands the command line to Program::Run and returns its exit code.
 */
#include "launcher/Program.h"

int main(int argc, char** argv) { return Program::Run(argc, argv); }
