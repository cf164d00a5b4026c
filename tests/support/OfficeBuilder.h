#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace test {

class ProgramFixture;

// Seeds the rows of an office straight into the inventory of a fixture, through its own
// connection, before or after the program starts. Each call makes one row and returns the key the
// engine gave it; rows refer to each other by those keys (and a machine to its hub by the hub's
// name), as the tables do, so a test may also name a key that no row has.
//
// A column given as a null QString (the default) is left out of the insert and stays NULL; an
// empty text that is not null (u""_s) is stored as the empty text.
class OfficeBuilder {
public:
    // Every column of a machine, in the order of the table.
    struct Machine {
        // Each with an initializer, so that a test names only the columns it needs.
        QString name{}, ip{}, mask{}, workingGroup{}, inventoryNumber{}, modelName{}, model{}, owner{}, division{},
            room{}, port{}, hub{}, description{};
    };

    // The four access lists of a machine: local logon allowed and denied, network access allowed
    // and denied.
    static inline const QStringList kAccessLists{
        QStringLiteral("db_local_users_allow"), QStringLiteral("db_local_users_deny"),
        QStringLiteral("db_net_users_allow"), QStringLiteral("db_net_users_deny")};

    explicit OfficeBuilder(ProgramFixture& fixture)
        : m_fixture(fixture) {}

    QString workingGroup(const QString& name, const QString& description = {});
    QString hub(const QString& name, const QString& ports, const QString& description = {});
    QString machine(const Machine& row);
    QString user(const QString& name, const QString& password, const QString& machine, const QString& description = {});
    // A user group of a machine.
    QString group(const QString& machine, const QString& name, const QString& description = {});
    QString member(const QString& user, const QString& group);
    QString share(const QString& name, const QString& machine, const QString& address = {},
                  const QString& description = {});
    // A group's right on a share: each of the three is "1" or "0".
    QString right(const QString& share, const QString& group, const QString& fullAccess, const QString& changes,
                  const QString& reading);
    // An entry of one of kAccessLists.
    QString listEntry(const QString& list, const QString& user, const QString& machine);

private:
    QString row(const QString& table, const QList<std::pair<QString, QString>>& columns);

    ProgramFixture& m_fixture;
};

} // namespace test
