#pragma once

#include "ChangeLog.h"
#include "ChangeNames.h"
#include "DataSource.h"
#include "Database.h"
#include "ListStatements.h"
#include "Query.h"

#include <QObject>

class QCheckBox;
class QLabel;

namespace platform {
class RichEdit;
}

// Between the label and value pairs of an Info text and the parts of the user card: line feed,
// carriage return, line feed, carriage return.
inline const QString InfoSeparator = QStringLiteral("\n\r\n\r");

// The controls of the main window that the data module writes or reads: the captions that
// follow the selected records, the user card and the box that hides its password.
struct TDMWindowControls {
    QLabel* Label3 = nullptr;                // working group
    QLabel* Label4 = nullptr;                // machine, tab "Группа/Машина"
    QLabel* Label6 = nullptr;                // hub
    QLabel* Label11 = nullptr;               // machine, tab "Доступ"
    QLabel* Label14 = nullptr;               // machine, tab "Группы"
    QLabel* Label16 = nullptr;               // members of the current group
    QLabel* Label19 = nullptr;               // machine, tab "Ресурсы"
    QLabel* Label22 = nullptr;               // rights on the current share
    QLabel* Label24 = nullptr;               // machine, tab "Сводка по машине"
    platform::RichEdit* RichEdit1 = nullptr; // the user card
    QCheckBox* CheckBox2 = nullptr;          // "Не показывать пароль"
};

// The data source that the data module connects to.
inline constexpr char DataSourceName[] = "pk";

// The data module: the program's one connection, every list it shows and the scratch queries
// of the operations. Its six data-change handlers keep the lists in step with the selected
// records: a change of a master list rebinds and reopens the lists that depend on it.
//
// Creating it connects to the data source "pk" as "root" (asking for the password) and opens
// the lists that are open from the start, which already runs the cascade; it throws
// platform::Error when the connection or a first list cannot be opened.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(const TDMWindowControls& window, QObject* parent = nullptr);
    ~TDM() override;

    platform::Query* Query1;
    platform::Query* Query2;
    platform::Query* Query3;
    platform::Query* Query4;
    platform::Query* Query5;
    platform::Query* Query6;
    platform::Query* Query7;
    platform::Query* Query8;
    platform::Query* Query9;
    platform::Query* Query10;
    platform::Query* Query11;
    platform::Query* Query12;
    platform::Database* Database1;
    platform::DataSource* DataSource1;
    platform::DataSource* DataSource2;
    platform::DataSource* DataSource3;
    platform::DataSource* DataSource4;
    platform::DataSource* DataSource5;
    platform::DataSource* DataSource6;
    platform::DataSource* DataSource7;
    platform::DataSource* DataSource8;
    platform::DataSource* DataSource9;
    platform::DataSource* DataSource10;
    platform::DataSource* DataSource11;
    platform::DataSource* DataSource12;
    platform::Query* Q;
    platform::DataSource* DataSource14;
    platform::Query* R;
    platform::Query* Q_;

    void DataSource1DataChange(platform::DataSource& Sender, const QString& Field);
    void DataSource2DataChange(platform::DataSource& Sender, const QString& Field);
    void DataSource3DataChange(platform::DataSource& Sender, const QString& Field);
    void DataSource4DataChange(platform::DataSource& Sender, const QString& Field);
    void DataSource9DataChange(platform::DataSource& Sender, const QString& Field);
    void DataSource11DataChange(platform::DataSource& Sender, const QString& Field);

    // The user card of the current user of Query4, as the card box and the user's Info show
    // it: R is rebound to the user with the card statement; the password is part of it only
    // while "Не показывать пароль" is unchecked, read now.
    QString UserCardText();

    // The patterns every operation follows.
    //
    // A write on Q: close it, replace its statement by the one statement, bind the values by
    // position as text (value i fills placeholder i), execute.
    void execute(const QString& statement, const QStringList& values);
    // Several writes on Q as one transaction: all of them take effect or, when one fails, none.
    // Inside a transaction already open, they are part of it.
    struct Write {
        QString statement;
        QStringList values;
    };
    void executeTogether(const QList<Write>& writes);
    // The update of a record that an editor shows, written only while the record is still as
    // the editor found it, so that nothing another program stored meanwhile is undone unseen.
    //
    // The record's shape: its table, key column and the columns the update writes, in the order
    // of the update's values.
    struct RecordShape {
        QString table;
        QString keyColumn;
        QStringList columns;
    };
    // The record as found in the current row of a list: its key and the values of the shape's
    // columns. No key when the list shows no row.
    struct FoundRecord {
        QString key;
        QStringList values;
    };
    static FoundRecord foundIn(const platform::Query* list, const RecordShape& shape);
    // NoSuchKey: another key was typed than the record's found, and no record has it.
    enum class Update { Written, Changed, Removed, NoSuchKey };
    // Runs an update whose statement ends in "WHERE <key column>=:<key>" with the values and then
    // the key. When the key is the one found, the statement also requires every column to hold
    // the value found (a null as the empty text), so comparison and write are one statement that
    // no other program's write can come between, on either engine, whatever the columns' types.
    // Written when it wrote (or the record already held the values written), Changed or
    // Removed when another program changed or deleted the record since: then nothing is written.
    // With another key typed than the one found, the update runs by the key alone, and writes
    // nothing when no record has it (NoSuchKey). With no record found, it runs as it is.
    Update updateAsFound(const QString& update, const QStringList& values, const QString& key, const RecordShape& shape,
                         const FoundRecord& found);
    // A lookup on a scratch query (Q, R or Q_): close it, replace its statement, bind, open.
    static void lookup(platform::Query* scratch, const QString& statement, const QStringList& values);
    // The number of rows of an open query. When it is not known yet (recordCount() -1), the
    // query moves to its last row and back to its first so that it is: the engine counts the
    // rows, the last window and the first are read, and the query ends on its first row with its
    // data-change handler run for each move. Known already, it costs nothing.
    static int rowCount(platform::Query* query);
    // Close a list and open it again with its statement and values: its first row becomes current
    // and its handler runs.
    static void reopen(platform::Query* list);
    // The same for the list an editor has just written its current record to (its key and the
    // values of the shape's columns as written). On a server a network away, when the machine
    // that will be first in the machine list is known before the list is read anew (see
    // firstMachineAfter), the reads of its data change are sent ahead for it, so that they
    // travel while the list is read.
    void reopenWritten(platform::Query* list, const RecordShape& shape, const FoundRecord& written);
    // Lookups about to run one after the other on the scratch queries, sent ahead at once (see
    // platform::Database::sendAhead), so that a server a network away answers them together; a
    // lookup that is not run after all was read for nothing.
    struct Read {
        QString statement;
        QStringList values;
    };
    void sendLookupsAhead(const QList<Read>& lookups);
    // The guards of the operations: the connection is open; a list is open and holds a row.
    bool connected() const;
    static bool hasRows(platform::Query* query);

    // The inventory's change log, which may be absent (see changelog::ChangeLog).
    changelog::ChangeLog& changeLog() { return *m_changeLog; }
    // Runs the writes as one change the log records, with the action and the record as the
    // program names them (see changelog::recordInTransaction): with the log, the writes and
    // their record are one transaction; without it, the writes run as they are.
    void recordChange(const QString& action, const QString& record,
                      const std::function<void(changelog::Change&)>& writes);
    // The same for a change of a table's record, named as changelog::namesOf() names it.
    void recordChange(changelog::Verb verb, const QString& table, const QString& name, const QString& key,
                      const std::function<void(changelog::Change&)>& writes);
    // Rows that a removal changes with its record: those of the table whose column holds the value.
    struct RowsWith {
        QString table;
        QString keyColumn;
        QString column;
        QString value;
    };
    // The removal of a table's record by its key, recorded as one change: the record's row is
    // watched, then the rows it takes with it, then the writes run (several of them together, as
    // executeTogether runs them; one as execute runs it).
    void removeRecorded(const QString& table, const QString& name, const QString& key, const QList<RowsWith>& takenWith,
                        const QList<Write>& writes);
    // The insert of a row of a table, recorded as one change named by the verb "add".
    void insertRecorded(const QString& table, const QString& name, const QString& insert, const QStringList& values);

private:
    // In-place edits of the lists keep the records that name each other whole, as the editors
    // do: a hub renamed in its cell takes its machines with it, and the hub and port a machine
    // is cabled to are changed only in the machine's editor, which checks the port.
    void keepReferencesWhole();
    // An in-place edit of a list's cell and what is written with it, recorded as one change.
    platform::RowWrite writeCellRecorded(const platform::Query::CellEdit& edit,
                                         const std::function<platform::RowWrite()>& write);
    // Sends the reads of DataSource2DataChange ahead, and those that follow from the first row
    // of two of them (the members of the first group, the rights on the first share), so that a
    // server a network away answers them in two round trips rather than one each.
    void sendMachineReadsAhead();
    QList<platform::AheadRead> machineReads(const QString& machine) const;
    // The machine whose reads reopenWritten() sent ahead, until the list has read its first row.
    QString m_machineReadsSent;
    // The first rows of the machine list (their keys and ports) as it read them when it opened
    // or moved back to its first row, and whether they are all its rows; none when that was not
    // read.
    struct ListTop {
        struct Row {
            QString key;
            QString port;
        };
        QList<Row> rows;
        bool whole = false;
    };
    ListTop m_listTop;
    ListTop listTop() const;
    // Keeps m_listTop, then sends the machine's reads ahead.
    void machineRowRead();
    // The machine that will be first in the list read anew after the machine that is its current
    // row was written: as the rows were when it was read (a guess: another program may have
    // changed the list since), with the machine written where its new values put it; empty when
    // that is not known.
    QString firstMachineAfter(const RecordShape& shape, const FoundRecord& written) const;
    // Close, replace the statement, bind parameter 0, open (which runs the list's handler).
    static void rebind(platform::Query* query, const QString& statement, const QString& parameter);

    std::unique_ptr<platform::Database> m_database;
    std::unique_ptr<changelog::ChangeLog> m_changeLog;
    TDMWindowControls m_window;
};

extern TDM* DM;
