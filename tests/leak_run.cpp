// One whole run of the program, start to exit, for valgrind's leak check (scripts/test runs it
// under memcheck; as a test of its own it runs plainly): the real Program over a throwaway
// inventory with a few rows, the login prompt answered, the main window shown offscreen, the tabs
// visited, a machine selected, the report built, an editor opened and cancelled, and then
// "Выход", which ends the event loop as it does for a person.

#include "Application.h"
#include "Guard.h"
#include "ProgramFixture.h"
#include "ReliabilitySupport.h"
#include "Unit2.h"
#include "dat.h"
#include "pk.h"

#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// What a person does once the window is there; the last step is "Выход".
void visitEverything(test::ProgramFixture& f) {
    for (QWidget* tab :
         {Form1->TabSheet1, Form1->TabSheet2, Form1->TabSheet3, Form1->TabSheet4, Form1->TabSheet5, Form1->TabSheet6})
        f.showTab(tab);
    f.clickRow(Form1->DBGrid16, 1);
    f.press(Form1->SpeedButton34);
    f.press(Form1->SpeedButton7);
    f.ui().onModal([&](platform::Form&) { f.press(Form2->SpeedButton2); });
    f.press(Form1->SpeedButton3);
    Form1->N2->trigger();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application application(argc, argv);
    int status = 1;
    try {
        test::ProgramFixture f;
        reliability::seedOffice(f);
        if (!f.start()) {
            std::fprintf(stderr, "leak_run: the program did not start: %s\n", qPrintable(f.ui().errors().join(u'\n')));
            return 1;
        }
        QTimer::singleShot(0, &application, [&f] { platform::guarded([&f] { visitEverything(f); }); });
        status = platform::Application::exec();
        if (!f.ui().errors().isEmpty()) {
            std::fprintf(stderr, "leak_run: %s\n", qPrintable(f.ui().errors().join(u'\n')));
            status = 1;
        }
        if (Form1->isVisible()) {
            std::fprintf(stderr, "leak_run: the main window is still shown\n");
            status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leak_run: %s\n", e.what());
        return 1;
    }
    return status;
}
