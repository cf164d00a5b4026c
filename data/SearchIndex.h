#pragma once

#include "Records.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {
class Database;
}

// One record found: what it is, its name, the machine it belongs to and the field that holds
// the text searched for, with the field's value.
struct FoundRecord {
    RecordRef record;
    // "Машина", "Хаб", "Пользователь", "Группа", "Ресурс", "Рабочая группа".
    QString kindName;
    QString name;
    // The name of the machine the record belongs to; empty for a machine, a hub, a working
    // group and a record whose machine no longer exists.
    QString machineName;
    QString field;
    QString value;
};

struct SearchResult {
    // The first ones, at most the number asked for.
    QList<FoundRecord> shown;
    // All the records found.
    qint64 total = 0;
};

// What the search looks through, held in memory: the searched fields of every machine, hub,
// user, group, share and working group, each as it is and folded for a comparison without
// regard to letter case. Neither engine can do that comparison for every language (SQLite's
// LIKE folds only ASCII letters, and the MariaDB tables compare byte for byte), nor look
// through a million names on every keystroke quickly enough; a search here is a scan of one
// folded text, the same on both engines. Passwords are not read.
class SearchIndex {
public:
    // Reads every searched field of the inventory (TableChunks), the large tables in parts at
    // once (Database::readAtOnce).
    void build(platform::Database& database);
    bool empty() const { return m_tables.empty(); }
    void clear() { m_tables.clear(); }

    // The records one of whose searched fields holds the text anywhere, without regard to letter
    // case: first machines, then hubs, users, groups, shares and working groups, each in the
    // order of their keys. Empty text finds nothing.
    SearchResult find(const QString& text, int limit) const;

    // Text as the comparison sees it.
    static QString fold(const QString& text);

private:
    struct Table {
        RecordKind kind;
        QString kindName;
        QStringList labels;
        // Records of a machine carry its key (users, groups, shares).
        bool owned = false;
        // Per record: its searched values folded, then as stored (kNotKept: as folded), each
        // separated by TableChunks::kValueEnd, the records by TableChunks::kRecordEnd.
        QByteArray folded;
        QByteArray original;
        std::vector<quint32> foldedStart;
        std::vector<quint32> originalStart;
        std::vector<qint64> keys;
        std::vector<qint64> owners;
    };
    static constexpr quint32 kNotKept = 0xffffffffu;

    static void addChunk(Table& table, const QString& chunk);
    // The records of a part read after those of the table.
    static void append(Table& table, const Table& part);
    FoundRecord foundAt(const Table& table, std::size_t record, int field) const;
    // The stored value of a record's field.
    static QString valueOf(const Table& table, std::size_t record, int field);
    QString machineName(qint64 machine) const;

    std::vector<Table> m_tables;
};
