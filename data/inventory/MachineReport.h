#pragma once

#include <QString>

namespace platform {
class Database;
class Query;
} // namespace platform

namespace inventory {

// The scratch queries a machine summary reads with: `own` for the machine's own sections (the
// hub, the working group, the users, the access lists, the groups, the shares) and `nested` for
// the members of each group and the rights on each share, while `own` stays on the group or
// share. Both are left open on their last statement.
struct ReportQueries {
    platform::Query& own;
    platform::Query& nested;
};

// Whether the passwords of the machine's accounts stand in the summary as stored or masked.
enum class Passwords { Shown, Masked };

// The summary of the machine in the current row of `machine` (a result with the columns of
// db_machine), as "GO !" shows it: every line ended by "\r\n". The one text that the window's
// report view and orvella-setup report print. Throws platform::Error when a lookup fails.
QString machineReport(const platform::Query& machine, const ReportQueries& queries, Passwords passwords);

// Sends the lookups of that summary ahead on the connection (Database::sendAhead): those of the
// machine's own sections at once, and the members and rights of each group and share it lists
// as soon as those are read, so that a server a network away answers them in a few round trips
// rather than one each. The summary then takes their results as it goes.
void sendReportReadsAhead(platform::Database& database, const platform::Query& machine);

} // namespace inventory
