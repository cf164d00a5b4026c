#pragma once

// The small office that the suites of the tab "Ресурсы" start from, seeded straight into the
// tables: one working group with two machines; on the first, two user groups and two shares,
// the first share with one right; on the second, one share and no group.

#include "OfficeBuilder.h"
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

inline SharesOffice seedSharesOffice(ProgramFixture& f) {
    using namespace Qt::StringLiterals;
    OfficeBuilder b(f);
    SharesOffice o;
    o.office = b.workingGroup(u"Офис"_s);
    o.pc1 = b.machine({.name = u"pc-01"_s, .workingGroup = o.office});
    o.pc2 = b.machine({.name = u"pc-02"_s, .workingGroup = o.office});
    o.admins = b.group(o.pc1, u"Админы"_s);
    o.accountants = b.group(o.pc1, u"Бухгалтеры"_s);
    o.docs = b.share(u"docs"_s, o.pc1, u"\\\\pc-01\\docs"_s, u"  Документы\r\nотдела "_s);
    o.print = b.share(u"print"_s, o.pc1, u"\\\\pc-01\\print"_s);
    o.backup = b.share(u"backup"_s, o.pc2, u"\\\\pc-02\\backup"_s);
    o.adminsOnDocs = b.right(o.docs, o.admins, u"1"_s, u"0"_s, u"1"_s);
    return o;
}

} // namespace test
