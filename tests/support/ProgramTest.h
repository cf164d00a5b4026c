#pragma once

#include "OfficeBuilder.h"
#include "ProgramFixture.h"
#include "TestMain.h"

#include <QObject>
#include <memory>

namespace test {

// The base of the suites that drive the real program: every test function gets a fresh
// inventory and fixture (f()), made before it and dropped after it. A suite that seeds rows for
// every function declares its own init() and calls ProgramTest::init() first.
class ProgramTest : public QObject {
    Q_OBJECT
protected slots:
    void init() { m_fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() { m_fixture.reset(); }

protected:
    ProgramFixture& f() { return *m_fixture; }
    // Rows seeded into this function's inventory.
    OfficeBuilder seed() { return OfficeBuilder(*m_fixture); }
    // Drops the fixture and makes a new one over an empty inventory (its columns typed as the
    // schema says), for a function that seeds its own rows before the program starts.
    void startAfresh(Schema schema = Schema::AsShipped) {
        m_fixture.reset();
        m_fixture = std::make_unique<ProgramFixture>(schema);
    }

private:
    std::unique_ptr<ProgramFixture> m_fixture;
};

} // namespace test
