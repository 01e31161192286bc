/*
 * Hands the arguments to velloc::applicationMain and returns its result as the exit status.
 */
#include "ApplicationMain.h"

int main(int argc, char** argv)
{
    return velloc::applicationMain(argc, argv);
}
