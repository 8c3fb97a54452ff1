// The program's entry: the command line is not used.
#include "Core/Application.h"

int main() { return RunGame(); }
