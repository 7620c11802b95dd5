// Qt Quick Test runner of the main-road walks: the program brought up as
// `vendrix` does (see roadsetup.h); the suites then open the program's main
// window and walk it.
#include "roadsetup.h"

int main(int argc, char **argv)
{
    return runRoads(argc, argv, "vendrix_mainroad", nullptr);
}
