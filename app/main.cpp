#include "Application.h"
#include "Program.h"

int main(int argc, char** argv) {
    platform::Application application(argc, argv);
    Program program;
    if (!program.start())
        return 1;
    program.showMainWindow();
    return platform::Application::exec();
}
