/*
 * Starts the program and runs its event loop, returning 1 when start-up fails.
 */
#include "Application.h"
#include "Program.h"
#include "dat.h"

int main(int argc, char** argv) {
    platform::Application application(argc, argv, DataSourceName);
    Program program;
    if (!program.start())
        return 1;
    program.showMainWindow();
    return platform::Application::exec();
}
