#pragma once

#include "Commands.h"

#include <QString>

class QTextStream;

namespace setup {

inline const QString kCopyTarget = QStringLiteral("pk");

struct ReportOptions : CommonOptions {
    // The machine by its name, or by its number when machineId is set.
    QString machineName;
    QString machineId;
    // "\n" in place of the window's "\r\n" at the end of every line.
    bool unixNewlines = false;
    bool showPasswords = false;
};

struct CopyOptions : CommonOptions {
    // The source: a data source, or an SQLite inventory file when fromFile is set.
    QString from;
    QString fromFile;
    // The target data source.
    QString to = kCopyTarget;
    // Add to the rows the target holds instead of refusing a target that holds any.
    bool append = false;
};

struct BackupOptions : CommonOptions {
    // backup: the new file; restore: the file to load.
    QString file;
    bool append = false;
};

// copy: every row of the source inventory into the target's, in one transaction, refused when the
// target holds rows (unless --append) and changing nothing on any fault.
int runCopy(const CopyOptions& options, QTextStream& out);
// backup: the inventory pk names, on either engine, into a new SQLite file with the schema.
int runBackup(const BackupOptions& options, QTextStream& out);
// restore: such a file into the inventory pk names, as copy --from-file does.
int runRestore(const BackupOptions& options, QTextStream& out);

// report: the summary of one machine of the inventory that pk names, exactly as the window's
// "GO !" shows it, on standard output; fails when the name matches no machine or several.
int runReport(const ReportOptions& options, QTextStream& out);

} // namespace setup
