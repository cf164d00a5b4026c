#pragma once

#include "Database.h"
#include "TestDatabase.h"
#include "TestInteraction.h"
#include "TestMain.h"

#include <QObject>
#include <memory>

namespace test {

// The base of the suites that drive the platform layer without the window: every test function
// gets a fresh inventory (inventory(), seeded and read through a connection of the fixture's own), the
// stand-in for the prompts and boxes (ui()), and connection(), the code under test's own
// connection to the inventory, made when first asked for.
class PlatformTest : public QObject {
    Q_OBJECT
protected slots:
    void init() {
        m_ui = std::make_unique<TestInteraction>();
        m_db = std::make_unique<TestDatabase>();
    }
    void cleanup() {
        m_connection.reset();
        m_db.reset();
        m_ui.reset();
    }

protected:
    TestDatabase& inventory() { return *m_db; }
    TestInteraction& ui() { return *m_ui; }
    platform::Database& connection() {
        if (!m_connection) {
            m_connection = std::make_unique<platform::Database>();
            m_connection->open(QStringLiteral("pk"), QStringLiteral("root"));
        }
        return *m_connection;
    }

private:
    std::unique_ptr<TestInteraction> m_ui;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<platform::Database> m_connection;
};

} // namespace test
