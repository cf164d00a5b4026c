/*
 * Reads a schema script into table definitions with regular expressions rather than a full SQL
 * parser. Comments are dropped, the rest is split at semicolons, and each piece must be a CREATE
 * TABLE, which starts a definition, or a CREATE INDEX, which joins the definition of its table.
 * The statements are kept as written, ready to be run, while the column names are drawn from them
 * for checking. A script must therefore keep semicolons out of quoted texts and put each table
 * before its indexes.
 */
#include "SchemaScript.h"

#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace setup {

using namespace Qt::StringLiterals;

namespace {

// The definitions inside CREATE TABLE's parentheses, split at the commas that are not inside
// a type's own parentheses (DECIMAL(10,2)).
QStringList columnDefinitions(const QString& body) {
    QStringList definitions;
    QString current;
    int depth = 0;
    for (const QChar c : body) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        // Only a comma at depth 0 ends a definition: "id INT, price DECIMAL(10,2)" gives two, not
        // three.
        if (c == u',' && depth == 0) {
            definitions.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    // No comma follows the last definition. An empty body yields one empty string, which
    // columnNames skips.
    definitions.append(current.trimmed());
    return definitions;
}

QStringList columnNames(const QString& body) {
    // The word boundary lets a column such as key_id pass, since an underscore counts as part of
    // the word.
    static const QRegularExpression tableConstraint(u"^(PRIMARY|KEY|INDEX|UNIQUE|CONSTRAINT|FOREIGN|CHECK)\\b"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& definition : columnDefinitions(body)) {
        if (definition.isEmpty() || tableConstraint.match(definition).hasMatch())
            continue;
        names.append(definition.section(QRegularExpression(u"\\s+"_s), 0, 0));
    }
    return names;
}

TableDefinition* findTable(QList<TableDefinition>& tables, const QString& name) {
    // The pointer goes into the list and holds only until a table is appended; readSchemaScript
    // uses it at once.
    for (TableDefinition& table : tables)
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

} // namespace

QString schemaScriptPath(const QString& engine) {
    return QDir(QCoreApplication::applicationDirPath() + u'/' + QStringLiteral(ORVELLA_SCHEMA_FROM_BINDIR))
        .filePath(engine + u".sql"_s);
}

QString logScriptPath(const QString& engine) {
    return schemaScriptPath(engine + u"-log"_s);
}

QList<TableDefinition> readSchemaScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(u"Cannot read the schema script %1: %2"_s.arg(path, file.errorString()));
    static const QRegularExpression commentLine(u"^\\s*--.*$"_s, QRegularExpression::MultilineOption);
    // The greedy body runs to the statement's last closing parenthesis, so table options may
    // follow it as long as they hold no parenthesis themselves.
    static const QRegularExpression createTable(
        u"^CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\s*\\((.*)\\)[^)]*$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression createIndex(u"^CREATE\\s+INDEX\\s+.*?\\bON\\s+(\\w+)\\s*\\("_s,
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);

    // Comments must go before the split, or a semicolon in one would cut a statement in two.
    const QString script = QString::fromUtf8(file.readAll()).remove(commentLine);
    QList<TableDefinition> tables;
    for (const QString& text : script.split(u';')) {
        const QString statement = text.trimmed();
        if (statement.isEmpty())
            continue;
        if (const QRegularExpressionMatch table = createTable.match(statement); table.hasMatch()) {
            tables.append({table.captured(1), columnNames(table.captured(2)), {statement}});
            continue;
        }
        const QRegularExpressionMatch index = createIndex.match(statement);
        // An index on a table not yet read finds nothing and is refused like an unknown statement;
        // so is CREATE UNIQUE INDEX, which the pattern does not match.
        TableDefinition* indexed = index.hasMatch() ? findTable(tables, index.captured(1)) : nullptr;
        if (!indexed)
            throw platform::Error(u"%1: a statement that makes no table of the script:\n%2"_s.arg(path, statement));
        indexed->statements.append(statement);
    }
    if (tables.isEmpty())
        throw platform::Error(u"%1 makes no table."_s.arg(path));
    return tables;
}

} // namespace setup
