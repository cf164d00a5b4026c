// The program's own start, as its entry runs it, from exec to the main window's first painted
// frame with its rows (see FirstPaint.h). The login prompt is answered with the password in
// ORVELLA_BENCH_PASSWORD; a start that fails prints the error and exits with 1.

#include "Application.h"
#include "FirstPaint.h"
#include "Interaction.h"
#include "Program.h"
#include "dat.h"
#include "pk.h"

#include <cstdio>

namespace {

class Answers : public platform::Interaction {
public:
    std::optional<QString> askPassword(const QString&, const QString&) override {
        return qEnvironmentVariable("ORVELLA_BENCH_PASSWORD");
    }
    void error(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
        _exit(1);
    }
};

} // namespace

int main(int argc, char** argv) {
    platform::Application application(argc, argv, DataSourceName);
    Answers answers;
    platform::Interaction::install(&answers);
    Program program;
    if (!program.start())
        return 1;
    bench::FirstPaint painted(*Form1);
    program.showMainWindow();
    return platform::Application::exec();
}
