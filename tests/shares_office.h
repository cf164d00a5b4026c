#pragma once

// The small office that the suites of the tab "Ресурсы" start from, seeded straight into the
// tables: one working group with two machines; on the first, two user groups and two shares,
// the first share with one right; on the second, one share and no group.

#include "ProgramFixture.h"

#include <QString>
#include <QStringList>

namespace test {

struct SharesOffice {
    QString office; // the working group
    QString pc1, pc2;
    QString admins, accountants; // groups of pc-01
    QString docs, print;         // shares of pc-01
    QString backup;              // the share of pc-02
    QString adminsOnDocs;        // the right of "Админы" on "docs": full access and read
};

inline const QStringList kRightColumns{QStringLiteral("id_share"), QStringLiteral("id_group"),
                                       QStringLiteral("full_access"), QStringLiteral("changes"),
                                       QStringLiteral("reading")};
inline const QStringList kShareColumns{QStringLiteral("share_name"), QStringLiteral("id_machine"),
                                       QStringLiteral("share_address"), QStringLiteral("description")};

inline SharesOffice seedSharesOffice(ProgramFixture& f) {
    using namespace Qt::StringLiterals;
    SharesOffice o;
    o.office = f.insert(u"db_working_group"_s, {u"working_group_name"_s, u"description"_s}, {u"Офис"_s, QString()});
    const QStringList machine{u"machine_name"_s, u"id_working_group"_s};
    o.pc1 = f.insert(u"db_machine"_s, machine, {u"pc-01"_s, o.office});
    o.pc2 = f.insert(u"db_machine"_s, machine, {u"pc-02"_s, o.office});
    const QStringList group{u"id_machine"_s, u"group_name"_s, u"description"_s};
    o.admins = f.insert(u"db_group"_s, group, {o.pc1, u"Админы"_s, QString()});
    o.accountants = f.insert(u"db_group"_s, group, {o.pc1, u"Бухгалтеры"_s, QString()});
    o.docs =
        f.insert(u"db_shares"_s, kShareColumns, {u"docs"_s, o.pc1, u"\\\\pc-01\\docs"_s, u"  Документы\r\nотдела "_s});
    o.print = f.insert(u"db_shares"_s, kShareColumns, {u"print"_s, o.pc1, u"\\\\pc-01\\print"_s, QString()});
    o.backup = f.insert(u"db_shares"_s, kShareColumns, {u"backup"_s, o.pc2, u"\\\\pc-02\\backup"_s, QString()});
    o.adminsOnDocs = f.insert(u"db_share_permit"_s, kRightColumns, {o.docs, o.admins, u"1"_s, u"0"_s, u"1"_s});
    return o;
}

} // namespace test
