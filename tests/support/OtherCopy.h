#pragma once

#include "Error.h"
#include "dat.h"
#include "pk.h"

#include <QTest>
#include <memory>

namespace test {

// The second copy: its own main window and data module, connected anew (the password asked as
// at every start). What it does goes through its data module, as its operations' writes do.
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

    TDM& dm() { return *m_dm; }
    TForm1& window() { return *m_window; }

private:
    std::unique_ptr<TForm1> m_window;
    std::unique_ptr<TDM> m_dm;
};

} // namespace test
