/*
 * Works out how values pass between SQLite and MariaDB unchanged, and which ones the target would
 * alter. On the reading side, sourceColumns picks a way to read each column, and selectList,
 * resultReads and storedValues must all be given that same list, because an SQLite column takes
 * two places in the result: its storage class and its bytes. On the writing side, targetColumns
 * describes what each column keeps as it is, and refusal holds one value against that description.
 * An engine that is not SQLite is treated as MariaDB throughout.
 */
#include "StoredValues.h"

#include "Database.h"
#include "Error.h"
#include "InventoryTables.h"

#include <QStringDecoder>

namespace setup {

using namespace Qt::StringLiterals;
using platform::Cell;

namespace {

bool isSqlite(platform::Database& database) {
    return database.traits().engine == platform::EngineTraits::Engine::SQLite;
}

// A column's row of the catalog by the column's name (compared without regard to case).
QStringList rowOf(const QList<QStringList>& rows, int nameAt, const QString& column) {
    for (const QStringList& row : rows)
        if (row.value(nameAt).compare(column, Qt::CaseInsensitive) == 0)
            return row;
    // With no such row, row.value(n) on the empty list gives an empty string, so callers need no
    // check of their own.
    return {};
}

const QStringList kMariaDbTexts = {u"char"_s, u"varchar"_s, u"tinytext"_s, u"text"_s, u"mediumtext"_s, u"longtext"_s};
const QStringList kMariaDbBlobs = {u"binary"_s, u"varbinary"_s,  u"tinyblob"_s,
                                   u"blob"_s,   u"mediumblob"_s, u"longblob"_s};
// The integer types and the bits of their values.
const QList<std::pair<QString, int>> kMariaDbIntegers = {
    {u"tinyint"_s, 8}, {u"smallint"_s, 16}, {u"mediumint"_s, 24}, {u"int"_s, 32}, {u"bigint"_s, 64}};

// Gives 0 for a type that is no integer, which callers use as false.
int integerBits(const QString& type) {
    for (const auto& [name, bits] : kMariaDbIntegers)
        if (name == type)
            return bits;
    return 0;
}

// The readers take these by position: 0 name, 1 type, 2 full type with "unsigned", 3 character
// set, 4 length in characters, 5 length in bytes.
const QString kMariaDbColumns =
    u"SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, CHARACTER_SET_NAME, CHARACTER_MAXIMUM_LENGTH, "
    u"CHARACTER_OCTET_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :t"_s;

// SQLite's rules for the affinity of a declared type, in its order.
TargetColumn sqliteColumn(const QString& name, const QString& declared, bool key) {
    // The first rule that fits wins, so the order must stay: a type CHARINT contains both CHAR and
    // INT and counts as an integer type.
    const QString type = declared.toUpper();
    TargetColumn column{name};
    if (key && type == u"INTEGER"_s) {
        column.integers = true;           // the row's own number, a whole number only
    } else if (type.contains(u"INT"_s)) { // NOLINT(bugprone-branch-clone): NUMERIC, the last rule, gives the same
        // Text is not marked here because this affinity turns a text such as "12" into a number; a
        // real 3.0 would likewise become 3.
        column.integers = column.blobs = true;
    } else if (type.contains(u"CHAR"_s) || type.contains(u"CLOB"_s) || type.contains(u"TEXT"_s)) {
        // Numbers are left out, since a column of text affinity would store them as text.
        column.text = TargetColumn::TextBytes::Any;
        column.blobs = true;
    } else if (type.isEmpty() || type.contains(u"BLOB"_s)) {
        // Without a declared type or with BLOB, SQLite converts nothing, so each kind is kept.
        column.text = TargetColumn::TextBytes::Any;
        column.blobs = column.reals = column.integers = true;
    } else if (type.contains(u"REAL"_s) || type.contains(u"FLOA"_s) || type.contains(u"DOUB"_s)) {
        // Whole numbers are left out because this affinity would turn them into reals.
        column.reals = column.blobs = true;
    } else {
        column.integers = column.blobs = true; // NUMERIC: a real could become a whole number
    }
    return column;
}

TargetColumn mariaDbColumn(const QString& name, const QStringList& row) {
    TargetColumn column{name};
    const QString type = row.value(1).toLower();
    if (kMariaDbTexts.contains(type)) {
        // A column in another character set, utf8mb3 included, is held to ASCII, as its conversion
        // could change or refuse anything beyond.
        column.text =
            row.value(3).startsWith(u"utf8mb4"_s) ? TargetColumn::TextBytes::Utf8 : TargetColumn::TextBytes::Ascii;
        // The TEXT types are limited in bytes, CHAR and VARCHAR in characters: a varchar(64) in
        // utf8mb4 takes 64 characters though they may need 256 bytes.
        column.textLengthInBytes = type.endsWith(u"text"_s);
        column.longestText = (column.textLengthInBytes ? row.value(5) : row.value(4)).toLongLong();
    } else if (kMariaDbBlobs.contains(type)) {
        column.blobs = true;
    } else if (const int bits = integerBits(type)) {
        column.integers = true;
        const bool unsignedType = row.value(2).contains(u"unsigned"_s, Qt::CaseInsensitive);
        if (unsignedType) {
            column.lowest = 0;
            // Shifting by 64 would be undefined, and a qint64 holds no more anyway, so an unsigned
            // bigint is capped at the qint64 maximum. An unsigned tinyint gets (1 << 8) - 1 = 255.
            column.highest = bits == 64 ? std::numeric_limits<qint64>::max() : (qint64(1) << bits) - 1;
        } else if (bits < 64) {
            // For a tinyint this gives -128 to 127. A signed bigint skips this step and keeps the
            // limits TargetColumn starts with.
            column.lowest = -(qint64(1) << (bits - 1));
            column.highest = (qint64(1) << (bits - 1)) - 1;
        }
    }
    return column;
}

bool isUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens on conversion to QString, so the type must be spelled out and hasError
    // asked only afterwards.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

qint64 characters(const QByteArray& utf8) {
    // Counts the bytes that do not continue a character (10xxxxxx): "é", stored as C3 A9, counts
    // once.
    return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
}

// A short sight of bytes for a message: the first few in hexadecimal.
QString sight(const QByteArray& bytes) {
    QString shown = QString::fromLatin1(bytes.left(16).toHex(' ').toUpper());
    return bytes.size() > 16 ? shown + u" …"_s : shown;
}

} // namespace

QList<SourceColumn> sourceColumns(platform::Database& database, const TableDefinition& table) {
    QList<SourceColumn> columns;
    if (isSqlite(database)) {
        // SQLite keeps a type with each value, not with the column, so the catalog would not tell
        // how to read them.
        for (const QString& name : table.columns)
            columns.append({name, SourceColumn::Read::SqliteValue});
        return columns;
    }
    const QList<QStringList> catalog = selectRows(database, kMariaDbColumns, {table.name});
    for (const QString& name : table.columns) {
        // A column the catalog lacks has an empty type here and ends in the error below too.
        const QString type = rowOf(catalog, 0, name).value(1).toLower();
        if (kMariaDbTexts.contains(type))
            columns.append({name, SourceColumn::Read::Text});
        else if (kMariaDbBlobs.contains(type))
            columns.append({name, SourceColumn::Read::Blob});
        else if (integerBits(type))
            columns.append({name, SourceColumn::Read::Integer});
        else
            throw platform::Error(u"the column %1 of the table %2 is of the type %3, whose values the copy cannot "
                                  u"carry exactly."_s.arg(name, table.name, type));
    }
    return columns;
}

QList<TargetColumn> targetColumns(platform::Database& database, const TableDefinition& table) {
    QList<TargetColumn> columns;
    if (isSqlite(database)) {
        const QList<QStringList> catalog =
            selectRows(database, u"PRAGMA table_info(%1)"_s.arg(database.quoteIdentifier(table.name)));
        for (const QString& name : table.columns) {
            const QStringList row = rowOf(catalog, 1, name);
            // Field 5 of table_info is the column's place in the primary key, counted from 1, and
            // 0 outside it.
            columns.append(sqliteColumn(name, row.value(2).trimmed(), row.value(5) == u"1"_s));
        }
        return columns;
    }
    const QList<QStringList> catalog = selectRows(database, kMariaDbColumns, {table.name});
    for (const QString& name : table.columns)
        columns.append(mariaDbColumn(name, rowOf(catalog, 0, name)));
    return columns;
}

QString selectList(platform::Database& database, const QList<SourceColumn>& columns) {
    QStringList list;
    for (const SourceColumn& column : columns) {
        const QString name = database.quoteIdentifier(column.name);
        if (column.read != SourceColumn::Read::SqliteValue) {
            list.append(name);
            continue;
        }
        // A real as the 17 digits that give it back; anything else by its stored bytes (a text's
        // own, NUL included: the driver cuts a text read as text at its first NUL).
        list.append(u"typeof(%1)"_s.arg(name));
        // Without the ! SQLite's printf stops at 16 significant digits. A null stays null through
        // the cast.
        list.append(
            u"CASE typeof(%1) WHEN 'real' THEN CAST(printf('%!.17g', %1) AS BLOB) ELSE CAST(%1 AS BLOB) END"_s.arg(
                name));
    }
    return list.join(u", "_s);
}

QList<platform::CellRead> resultReads(const QList<SourceColumn>& columns) {
    QList<platform::CellRead> reads;
    for (const SourceColumn& column : columns) {
        // This extra entry is for the typeof column; the one appended below is for the value
        // itself.
        if (column.read == SourceColumn::Read::SqliteValue)
            reads.append(platform::CellRead::Bytes);
        reads.append(column.read == SourceColumn::Read::Integer ? platform::CellRead::Integer
                                                                : platform::CellRead::Bytes);
    }
    return reads;
}

std::vector<Cell> storedValues(const QList<SourceColumn>& columns, const std::vector<Cell>& row) {
    std::vector<Cell> values;
    // Counts result columns, not table columns: after one SQLite column the next value starts at
    // 2. A row shorter than the list makes at() throw.
    size_t at = 0;
    for (const SourceColumn& column : columns) {
        if (column.read != SourceColumn::Read::SqliteValue) {
            Cell value = row.at(at++);
            // Texts are read as bytes and come as blobs, so they are relabelled; a null keeps its
            // kind.
            if (value.kind == Cell::Kind::Blob && column.read == SourceColumn::Read::Text)
                value.kind = Cell::Kind::Text;
            values.push_back(value);
            continue;
        }
        const QByteArray storageClass = row.at(at).bytes;
        const QByteArray bytes = row.at(at + 1).bytes;
        at += 2;
        // The cast to BLOB gave the number's decimal digits, so the bytes "42" become 42. A real
        // stays as its digits and is not parsed, which avoids rounding.
        if (storageClass == "integer")
            values.push_back(Cell::ofInteger(bytes.toLongLong()));
        else if (storageClass == "real")
            values.push_back(Cell::ofReal(bytes));
        else if (storageClass == "text")
            values.push_back(Cell::ofText(bytes));
        else if (storageClass == "blob")
            values.push_back(Cell::ofBlob(bytes));
        else
            values.push_back(Cell::null());
    }
    return values;
}

// An empty string means the value is accepted; otherwise the result is a phrase that begins with
// "holds", for the caller to put a subject before.
QString refusal(const TargetColumn& column, const Cell& value) {
    switch (value.kind) {
    case Cell::Kind::Null:
        // Whether the column allows nulls is not asked here.
        return {};
    case Cell::Kind::Integer:
        if (!column.integers)
            return u"holds the whole number %1, which the target's column would not store as a number"_s.arg(
                value.integer);
        if (value.integer < column.lowest || value.integer > column.highest)
            return u"holds the number %1, beyond what the target's column holds (%2 to %3)"_s.arg(value.integer)
                .arg(column.lowest)
                .arg(column.highest);
        return {};
    case Cell::Kind::Real:
        return column.reals ? QString()
                            : u"holds the real number %1, which the target's column would not store as it is"_s.arg(
                                  QString::fromLatin1(value.bytes));
    case Cell::Kind::Blob:
        return column.blobs
                   ? QString()
                   : u"holds a blob (%1), which the target's column would store as text"_s.arg(sight(value.bytes));
    case Cell::Kind::Text:
        break;
    }
    // The bytes are checked before the length, because counting characters only makes sense on
    // well-formed UTF-8.
    switch (column.text) {
    case TargetColumn::TextBytes::None:
        return u"holds a text, which the target's column would not store as a text"_s;
    case TargetColumn::TextBytes::Utf8:
        if (!isUtf8(value.bytes))
            return u"holds a text whose bytes are not UTF-8 (%1), which the target's utf8mb4 column cannot store"_s.arg(
                sight(value.bytes));
        break;
    case TargetColumn::TextBytes::Ascii:
        if (!isAscii(value.bytes))
            return u"holds a text beyond ASCII (%1), which the target's column, not utf8mb4, would change"_s.arg(
                sight(value.bytes));
        break;
    case TargetColumn::TextBytes::Any:
        break;
    }
    const qint64 length = column.textLengthInBytes ? value.bytes.size() : characters(value.bytes);
    // A negative longestText means no limit, and a text of exactly the limit passes. "ééé"
    // measures 3 against a varchar but 6 against a tinytext.
    if (column.longestText >= 0 && length > column.longestText)
        return u"holds a text of %1 %2, longer than the target's column holds (%3)"_s.arg(length)
            .arg(column.textLengthInBytes ? u"bytes"_s : u"characters"_s)
            .arg(column.longestText);
    return {};
}

} // namespace setup
