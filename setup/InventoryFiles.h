#pragma once

#include "DataSources.h"

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace platform {
class Database;
}

namespace setup {

// The attributes of a data source for an SQLite inventory file. NoCreat: a moved or deleted
// inventory makes the connect fail instead of starting an empty one.
Attributes sqliteFileSource(const QString& driver, const QString& file);

// Connects to the SQLite file through a scratch data source, which is gone again on return;
// the connection stays.
void openSqliteFile(platform::Database& database, const QString& driver, const QString& file);

// A new inventory file built aside: an empty file under a hidden temporary name in the folder of
// its final name, readable by its owner only (an inventory holds the accounts' passwords), moved
// to the final name whole once it is done. Until then, and when it is dropped unfinished, nothing
// stands under the final name; the temporary file and the journal SQLite keeps beside it are
// removed when the object goes, unless moved in. (An empty file is an empty SQLite database.)
//
// A run ended by SIGKILL leaves the file as ".NAME.orvella-part-XXXXXX" (and SQLite's
// "-journal" beside it): removeLeftoversAside finds them by that pattern.
class FileAside {
public:
    // Makes the folder when it is missing. Throws platform::Error when the file cannot be made.
    explicit FileAside(const QString& finalPath);
    ~FileAside();
    FileAside(const FileAside&) = delete;
    FileAside& operator=(const FileAside&) = delete;

    QString path() const { return m_file.fileName(); }
    // Moves the file to its final name; false when a file of that name appeared meanwhile, which
    // is then left as it is.
    bool moveIn();

private:
    QString m_finalPath;
    QTemporaryFile m_file;
};

// Removes from the folder the files made aside that a run ended at once left behind: of that
// name, regular files of this account, unchanged for a quarter of an hour (a run still going
// writes its file as it goes). Returns their names.
QStringList removeLeftoversAside(const QString& folder);

} // namespace setup
