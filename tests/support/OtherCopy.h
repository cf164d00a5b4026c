#pragma once

#include "Error.h"
#include "dat.h"
#include "pk.h"

#include <QTest>
#include <memory>

namespace test {

// A second copy of the program on the same inventory: its own main window and data module,
// connected anew (the password asked as at every start), beside the copy a test drives through
// its fixture.
class OtherCopy {
public:
    OtherCopy()
        : m_window(std::make_unique<TForm1>())
        , m_dm(std::make_unique<TDM>(m_window->dataModuleControls())) {
        m_window->bindDataModule(*m_dm);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            throw platform::Error(QStringLiteral("the other copy's window was not shown"));
    }
    // As the program ends: the window first, then the data module it shows.
    ~OtherCopy() {
        m_window.reset();
        m_dm.reset();
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    TForm1& window() { return *m_window; }
    TDM& dm() { return *m_dm; }

private:
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<TDM> m_dm;
};

} // namespace test
