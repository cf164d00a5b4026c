#pragma once

#include "Commands.h"

#include <QString>

class QTextStream;

namespace setup {

struct ReportOptions : CommonOptions {
    // The machine by its name, or by its number when machineId is set.
    QString machineName;
    QString machineId;
    // "\n" in place of the window's "\r\n" at the end of every line.
    bool unixNewlines = false;
    bool showPasswords = false;
};

// report: the summary of one machine of the inventory that pk names, exactly as the window's
// "GO !" shows it, on standard output; fails when the name matches no machine or several.
int runReport(const ReportOptions& options, QTextStream& out);

} // namespace setup
