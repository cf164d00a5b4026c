#include "DataSources.h"
#include "Database.h"
#include "Error.h"
#include "Interruption.h"
#include "InventoryCommands.h"
#include "InventoryFiles.h"
#include "InventoryTables.h"
#include "TerminalLogin.h"
#include "Transfer.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// Below this many rows a copy takes a moment and shows no progress.
constexpr qint64 kRowsWorthAProgressLine = 20000;

// The progress of a large copy on one line of the terminal, written anew as it goes, and wiped
// when the copy ends. Nothing when standard error is no terminal: a log gets the counts only.
class ProgressLine : public CopyProgress {
public:
    void copied(const QString& table, qint64 rows, qint64 done, qint64 allRows) override {
        if (allRows < kRowsWorthAProgressLine || !isatty(STDERR_FILENO))
            return;
        const QByteArray line = u"\r%1: %2 rows; %3 of %4 rows in all (%5 %)"_s.arg(table)
                                    .arg(rows)
                                    .arg(done)
                                    .arg(allRows)
                                    .arg(done * 100 / allRows)
                                    .toUtf8();
        std::fprintf(stderr, "%s\033[K", line.constData());
        m_shown = true;
    }
    void done() override {
        if (m_shown)
            std::fprintf(stderr, "\r\033[K");
        m_shown = false;
    }

private:
    bool m_shown = false;
};

QString sqliteDriver(const CommonOptions& options) {
    return findDriver(u"libsqlite3odbc.so"_s, u"libsqliteodbc"_s, options.driver);
}

QString dataSourceName(const QString& name) {
    return u"the data source "_s + name;
}

// The table and column names of the inventory as the engine's script makes them.
QList<TableDefinition> schemaFor(platform::Database& database) {
    return readSchemaScript(schemaScriptPath(isSqlite(database) ? u"sqlite"_s : u"mariadb"_s));
}

// The change log's tables as the engine's log script makes them.
QList<TableDefinition> logFor(platform::Database& database) {
    return readSchemaScript(logScriptPath(isSqlite(database) ? u"sqlite"_s : u"mariadb"_s));
}

// A name as a person can read it on one line: quoted, a line break written as \\n.
QString shownWithEscapes(QString name) {
    name.replace(u'\\', u"\\\\"_s).replace(u'\n', u"\\n"_s).replace(u'\r', u"\\r"_s).replace(u'\t', u"\\t"_s);
    return u'\'' + name + u'\'';
}

// A file name that a data source can carry: odbc.ini holds no line breaks.
void requireNameForDataSource(const QString& file, const QString& what) {
    static const QRegularExpression control(u"[\\x00-\\x1f\\x7f]"_s);
    if (file.contains(control))
        throw platform::Error(u"The name %1 of %2 holds a line break or another control character, which an ODBC data "
                              u"source cannot carry; nothing was written."_s.arg(shownWithEscapes(file), what));
}

// Connects to a data source as one end of a copy. One served by the SQLite driver that names a
// file that is not there is refused: without NoCreat=1 the driver would make an empty one.
void openEnd(platform::Database& database, const QString& name) {
    if (const std::optional<DataSourceEntry> entry = findDataSource(name);
        entry && usesSqliteDriver(entry->attributes)) {
        const QString file = attribute(entry->attributes, u"Database"_s);
        if (!file.isEmpty() && !QFileInfo::exists(file))
            throw platform::Error(
                u"The data source %1 names the file %2, which does not exist; nothing was copied."_s.arg(name, file));
    }
    openDataSource(database, name);
}

// An existing inventory file, opened as the source of a copy.
void openInventoryFile(platform::Database& database, const QString& file, const CommonOptions& options) {
    requireNameForDataSource(file, u"the inventory file"_s);
    if (!QFileInfo(file).isFile())
        throw platform::Error(u"There is no file %1; nothing was copied."_s.arg(file));
    try {
        openSqliteFile(database, sqliteDriver(options), file);
    } catch (const platform::Error& e) {
        throw platform::Error(u"The file %1 does not open: %2"_s.arg(file, e.text().trimmed()));
    }
}

void printCopied(QTextStream& out, const QString& heading, const QList<CopiedTable>& tables) {
    out << heading << ", in one transaction:\n";
    qint64 all = 0;
    for (const CopiedTable& table : tables) {
        // The padding never cuts: a name longer than 22 characters moves its count to the right.
        out << "  " << table.table.leftJustified(22) << QString::number(table.rows).rightJustified(10)
            << (table.rows == 1 ? " row\n" : " rows\n");
        all += table.rows;
    }
    out << tables.size() << " tables, " << all << (all == 1 ? " row.\n" : " rows.\n");
}

// `action`: how the target's change log names the copy.
int copyFrom(const InventoryEnd& source, const QString& targetName, bool append, const QString& action,
             QTextStream& out) {
    // The source first: a file that is no inventory is refused before the target asks for its password.
    requireInventory(source, schemaFor(source.database));
    platform::Database target;
    openEnd(target, targetName);
    const InventoryEnd to{target, dataSourceName(targetName)};
    InterruptionGuard stopsOnSignals;
    ProgressLine progress;
    const QList<CopiedTable> copied =
        copyInventory(source, to, schemaFor(target), append, progress, {logFor(target), action});
    printCopied(out, u"Copied %1 into %2 (%3)"_s.arg(source.name, to.name, target.engineName()), copied);
    return Success;
}

} // namespace

namespace {

int copyOrRestore(const CopyOptions& options, bool restore, QTextStream& out) {
    TerminalLogin login(passwordSource(options));
    platform::Database source;
    QString sourceName;
    QString action;
    if (!options.fromFile.isEmpty()) {
        const QString file = QFileInfo(options.fromFile).absoluteFilePath();
        openInventoryFile(source, file, options);
        sourceName = u"the file "_s + file;
        action = (restore ? u"Восстановление из резервной копии %1"_s : u"Копирование из файла %1"_s).arg(file);
    } else {
        if (options.from.compare(options.to, Qt::CaseInsensitive) == 0)
            throw platform::Error(
                u"The source and the target are both the data source %1; nothing was copied."_s.arg(options.to));
        openEnd(source, options.from);
        sourceName = dataSourceName(options.from);
        action = u"Копирование из источника данных %1"_s.arg(options.from);
    }
    return copyFrom({source, sourceName}, options.to, options.append, action, out);
}

} // namespace

int runCopy(const CopyOptions& options, QTextStream& out) {
    return copyOrRestore(options, false, out);
}

int runRestore(const BackupOptions& options, QTextStream& out) {
    CopyOptions copy;
    static_cast<CommonOptions&>(copy) = options;
    copy.fromFile = options.file;
    copy.append = options.append;
    return copyOrRestore(copy, true, out);
}

int runBackup(const BackupOptions& options, QTextStream& out) {
    TerminalLogin login(passwordSource(options));
    const QString file = QFileInfo(options.file).absoluteFilePath();
    requireNameForDataSource(file, u"the backup"_s);
    if (QFileInfo::exists(file))
        throw platform::Error(u"%1 exists already; a backup goes into a new file. Nothing was written."_s.arg(file));
    const QString driver = sqliteDriver(options);
    const QList<TableDefinition> schema = readSchemaScript(schemaScriptPath(u"sqlite"_s));
    platform::Database source;
    openEnd(source, kProgramDataSource);

    InterruptionGuard stopsOnSignals;
    for (const QString& leftover : removeLeftoversAside(QFileInfo(file).absolutePath()))
        out << "Removed " << leftover << ", left by an earlier run that was stopped at once.\n";
    FileAside partial(file);
    QList<CopiedTable> copied;
    {
        platform::Database target;
        openSqliteFile(target, driver, partial.path());
        createMissingTables(target, schema);
        // The history goes into the backup when the inventory keeps one; the backup itself is no
        // change of the inventory, and the log says nothing of it.
        const QList<TableDefinition> log = logFor(target);
        if (keepsLog(source, logFor(source)))
            createMissingTables(target, log);
        ProgressLine progress;
        copied = copyInventory({source, dataSourceName(kProgramDataSource)}, {target, u"the backup "_s + file}, schema,
                               false, progress, {log, {}});
    }
    if (!partial.moveIn())
        throw platform::Error(
            u"%1 appeared while the backup was written; it is left as it is, and no backup was written."_s.arg(file));
    printCopied(
        out,
        u"Backed up %1 (%2) into the new file %3"_s.arg(dataSourceName(kProgramDataSource), source.engineName(), file),
        copied);
    return Success;
}

} // namespace setup
