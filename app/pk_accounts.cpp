// Operations of the tabs "Пользователи", "Доступ" and "Группы": users, access lists, groups.

#include "DBGrid.h"
#include "EditorRecord.h"
#include "Error.h"
#include "Guard.h"
#include "Interaction.h"
#include "QueryListModel.h"
#include "Text.h"
#include "db_group_.h"
#include "db_users_.h"
#include "pk.h"

#include <initializer_list>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kAllMachines = u"SELECT * FROM db_machine"_s;
const QString kMachineById = u"SELECT * FROM db_machine WHERE id_machine=:id_machine"_s;

// Removing a user takes its entries on every machine's access lists and its memberships in
// every group with it; removing a group takes its memberships and its rights on shares.
const QStringList kUserRemoval = {
    u"DELETE FROM db_users WHERE id_user=:id_user"_s,
    u"DELETE FROM db_local_users_deny WHERE id_user=:id_user"_s,
    u"DELETE FROM db_local_users_allow WHERE id_user=:id_user"_s,
    u"DELETE FROM db_net_users_allow WHERE id_user=:id_user"_s,
    u"DELETE FROM db_net_users_deny WHERE id_user=:id_user"_s,
    u"DELETE FROM db_group_and_users WHERE id_user=:id_user"_s,
};
const QStringList kGroupRemoval = {
    u"DELETE FROM db_group WHERE id_group=:id_group"_s,
    u"DELETE FROM db_group_and_users WHERE id_group=:id_group"_s,
    u"DELETE FROM db_share_permit WHERE id_group=:id_group"_s,
};

// The rows those removals take with the record: of each table, those whose column holds its key.
struct TakenWith {
    QString table;
    QString keyColumn;
    QString column;
};
const QList<TakenWith> kTakenWithUser = {
    {u"db_local_users_deny"_s, u"id_users"_s, u"id_user"_s},
    {u"db_local_users_allow"_s, u"id_users"_s, u"id_user"_s},
    {u"db_net_users_allow"_s, u"id_users"_s, u"id_user"_s},
    {u"db_net_users_deny"_s, u"id_users"_s, u"id_user"_s},
    {u"db_group_and_users"_s, u"id_group_and_users"_s, u"id_user"_s},
};
const QList<TakenWith> kTakenWithGroup = {
    {u"db_group_and_users"_s, u"id_group_and_users"_s, u"id_group"_s},
    {u"db_share_permit"_s, u"id_share_permit"_s, u"id_group"_s},
};

const QString kMembership = u"SELECT * FROM db_group_and_users WHERE id_user=:id_user AND id_group=:id_group"_s;
const QString kAddMember = u"INSERT INTO db_group_and_users (id_user, id_group) VALUES (:id_user, :id_group)"_s;
const QString kMember = u"SELECT * FROM db_group_and_users WHERE id_group_and_users=:id_group_and_users"_s;
const QString kRemoveMember = u"DELETE FROM db_group_and_users WHERE id_group_and_users=:id_group_and_users"_s;

// The statements of one removal of a table's record, each with the key bound, as one
// transaction with its record in the change log: when a step fails, the steps before it are
// undone and the error ends the operation.
void removeTogether(const QString& table, const QString& name, const QStringList& statements,
                    const QList<TakenWith>& takenWith, const QString& key) {
    QList<TDM::Write> writes;
    for (const QString& statement : statements)
        writes.append({statement, {key}});
    QList<TDM::RowsWith> rows;
    for (const TakenWith& taken : takenWith)
        rows.append({taken.table, taken.keyColumn, taken.column, key});
    DM->removeRecorded(table, name, key, rows, writes);
}

void reopenAll(std::initializer_list<platform::Query*> lists) {
    for (platform::Query* list : lists)
        TDM::reopen(list);
}

// The row of a pair (a user on an access list, a member in a group) as the log names it: its
// table and the name it goes by.
struct Pair {
    QString table;
    QString name;
};

// A pair that may stand only once: written unless the test finds it already there, which is
// no error and says nothing.
void addOnce(const Pair& pair, const QString& test, const QString& insert, const QStringList& values,
             platform::Query* list) {
    TDM::lookup(DM->Q, test, values);
    if (!DM->Q->isEmpty())
        return;
    DM->insertRecorded(pair.table, pair.name, insert, values);
    TDM::reopen(list);
}

// The entry of a list's current row taken off; an empty list gives an empty key, which finds
// nothing, and nothing happens.
void removeIfThere(const Pair& pair, const QString& test, const QString& deletion, const QString& key,
                   platform::Query* list) {
    TDM::lookup(DM->Q, test, {key});
    if (TDM::rowCount(DM->Q) == 0)
        return;
    DM->removeRecorded(pair.table, pair.name, key, {}, {{deletion, {key}}});
    TDM::reopen(list);
}

// A member of a group, as the log names it: the user and the group.
QString memberName(const QString& user) {
    return u"%1 (%2)"_s.arg(user, DM->Query9->fieldByName(u"group_name"_s));
}

// A user is selected on a selected machine.
bool userSelected() {
    return DM->connected() && TDM::hasRows(DM->Query2) && TDM::hasRows(DM->Query4);
}

// The user editor's machine box lists the rows of a query of its own, read as the list is
// shown (see QueryListModel). Typed letters find a machine through the database rather than by
// reading every name before it. The query ends when the editor closes.
class MachineChoiceModel : public platform::QueryListModel {
public:
    MachineChoiceModel(QComboBox* choice, platform::Query* query, platform::Query* search)
        : QueryListModel(choice, query, u"machine_name"_s)
        , m_search(search) {}

    // A search from `start` on for a name that begins with what was typed, as the list's own
    // keyboard search asks: the database finds the next such machine and its place in the
    // list. That place is where the machine stands by its key, as both engines give the rows of
    // the table; where a row found there is another machine, the list is searched row by row.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override {
        const Qt::MatchFlags keyboardSearch = Qt::MatchStartsWith | Qt::MatchWrap;
        if (role != Qt::DisplayRole || hits != 1 || flags != keyboardSearch || !start.isValid())
            return QueryListModel::match(start, role, value, hits, flags);
        std::optional<int> row;
        platform::guarded([&] { row = rowOfNextName(start.row(), value.toString()); });
        if (!row)
            return {};
        if (*row < 0)
            return QueryListModel::match(start, role, value, hits, flags);
        return {index(*row)};
    }

private:
    // The row of the first machine from `from` on (round to the top) whose name begins with
    // `typed`; nothing when there is none, -1 when the list is not in the order of its keys.
    std::optional<int> rowOfNextName(int from, const QString& typed) const {
        const QString pattern = platform::likeEscaped(typed);
        // SQLite's LIKE ignores the case of Latin letters only: the usual spellings of the
        // others are asked for as well.
        const QString capitalised = pattern.left(1).toUpper() + pattern.mid(1).toLower();
        const QStringList spellings = {pattern + u"%"_s, pattern.toLower() + u"%"_s, pattern.toUpper() + u"%"_s,
                                       capitalised + u"%"_s};
        const QString key = valueAt(from, u"id_machine"_s);
        TDM::lookup(m_search, kNextMachineByName, QStringList{key} + spellings);
        if (m_search->isEmpty())
            TDM::lookup(m_search, kFirstMachineByName, spellings);
        if (m_search->isEmpty())
            return std::nullopt;
        const QString found = m_search->fieldByName(u"id_machine"_s);
        TDM::lookup(m_search, kMachinesBefore, {found});
        const int row = m_search->integerByName(u"machines_before"_s);
        if (row < 0 || row >= rowsOffered() || valueAt(row, u"id_machine"_s) != found)
            return -1;
        return row;
    }

    static inline const QString kNameLike =
        u"(machine_name LIKE :p1 ESCAPE '!' OR machine_name LIKE :p2 ESCAPE '!' OR machine_name LIKE :p3 ESCAPE '!' OR machine_name LIKE :p4 ESCAPE '!')"_s;
    static inline const QString kNextMachineByName =
        u"SELECT id_machine FROM db_machine WHERE id_machine>=:id_machine AND "_s + kNameLike +
        u" ORDER BY id_machine LIMIT 1"_s;
    static inline const QString kFirstMachineByName =
        u"SELECT id_machine FROM db_machine WHERE "_s + kNameLike + u" ORDER BY id_machine LIMIT 1"_s;
    static inline const QString kMachinesBefore =
        u"SELECT COUNT(*) AS machines_before FROM db_machine WHERE id_machine<:id_machine"_s;

    platform::Query* m_search;
};

MachineChoiceModel* machineChoice(QComboBox* choice) {
    if (auto* model = dynamic_cast<MachineChoiceModel*>(choice->model()))
        return model;
    auto* query = new platform::Query(*DM->Database1, u"machine_choice"_s, choice);
    auto* search = new platform::Query(*DM->Database1, u"machine_search"_s, choice);
    auto* model = new MachineChoiceModel(choice, query, search);
    choice->setModel(model);
    if (auto* editor = qobject_cast<platform::Form*>(choice->window())) {
        QObject::connect(editor, &platform::Form::hidden, query, &platform::Query::close);
        QObject::connect(editor, &platform::Form::hidden, search, &platform::Query::close);
    }
    return model;
}

// The user editor offers the machines of every working group, in the order the database gives
// them. A refilled list starts with no name typed; with no machine at all the text typed
// before stays.
void offerMachines(QComboBox* choice) {
    MachineChoiceModel* model = machineChoice(choice);
    TDM::lookup(model->query(), kAllMachines, {});
    if (model->query()->isEmpty())
        return;
    model->offerFirstRows();
    choice->setCurrentIndex(-1);
}

// The access list that "Добавить " and "Удалить" act on: the one whose radio button is checked.
struct AccessList {
    QString table;
    platform::Query* list;
};

AccessList chosenAccessList(const TForm1& form) {
    const std::pair<QRadioButton*, AccessList> lists[] = {
        {form.RadioButton1, {u"db_local_users_allow"_s, DM->Query5}},
        {form.RadioButton2, {u"db_local_users_deny"_s, DM->Query6}},
        {form.RadioButton3, {u"db_net_users_allow"_s, DM->Query7}},
        {form.RadioButton4, {u"db_net_users_deny"_s, DM->Query8}},
    };
    for (const auto& [choice, list] : lists) {
        if (choice->isChecked())
            return list;
    }
    // The four buttons exclude each other and one is checked from the start.
    return lists[0].second;
}

// Fills the reused user editor anew and shows it. The password goes into both boxes, so that an
// unchanged account saves as it is; without a machine name the one typed before stays.
void showUserEditor(const QString& mode, const EditorRecord& user, const std::optional<QString>& machineName) {
    Form5->mode = mode;
    Form5->id_user->setText(user(u"id_user"_s));
    Form5->user_name->setText(user(u"user_name"_s));
    Form5->user_password->setText(user(u"user_password"_s));
    Form5->user_password2->setText(user(u"user_password"_s));
    Form5->machine_id = user(u"id_machine"_s);
    offerMachines(Form5->machine_name);
    if (machineName)
        Form5->machine_name->setEditText(*machineName);
    Form5->description->setText(user(u"description"_s));
    Form5->showModal();
}

// The group editor likewise; a group has no machine box, it stays on the machine given.
void showGroupEditor(const QString& mode, const EditorRecord& group) {
    Form6->mode = mode;
    Form6->id_group->setText(group(u"id_group"_s));
    Form6->group_name->setText(group(u"group_name"_s));
    Form6->machine_id = group(u"id_machine"_s);
    Form6->description->setText(group(u"description"_s));
    Form6->showModal();
}

} // namespace

// Users ("Пользователи").

void TForm1::SpeedButton14Click() {
    platform::Query* machine = DM->Query2;
    // A new account starts empty, numbered "0", on the selected machine.
    showUserEditor(u"add"_s,
                   newRecord({{u"id_user"_s, u"0"_s}, {u"id_machine"_s, machine->fieldByName(u"id_machine"_s)}}),
                   machine->fieldByName(u"machine_name"_s));
}

void TForm1::SpeedButton16Click() {
    // A machine that is gone leaves no name: Save then wants a listed one.
    TDM::lookup(DM->Q, kMachineById, {DM->Query4->fieldByName(u"id_machine"_s)});
    std::optional<QString> machineName;
    if (!DM->Q->isEmpty())
        machineName = DM->Q->fieldByName(u"machine_name"_s);
    showUserEditor(u"edit"_s, currentRowOf(DM->Query4), machineName);
}

void TForm1::SpeedButton15Click() {
    if (!userSelected())
        return;
    removeTogether(u"db_users"_s, DM->Query4->fieldByName(u"user_name"_s), kUserRemoval, kTakenWithUser,
                   DM->Query4->fieldByName(u"id_user"_s));
    reopenAll({DM->Query4, DM->Query5, DM->Query6, DM->Query7, DM->Query8, DM->Query9, DM->Query10});
}

void TForm1::SpeedButton17Click() {
    if (!userSelected())
        return;
    platform::showMessage(DM->UserCardText());
}

// Access lists ("Доступ").

void TForm1::SpeedButton18Click() {
    if (!userSelected())
        return;
    const AccessList chosen = chosenAccessList(*this);
    addOnce({chosen.table, DM->Query4->fieldByName(u"user_name"_s)},
            u"SELECT * FROM "_s + chosen.table + u" WHERE id_user=:id_user AND id_machine=:id_machine"_s,
            u"INSERT INTO "_s + chosen.table + u" (id_user, id_machine) VALUES (:id_user, :id_machine)"_s,
            {DM->Query4->fieldByName(u"id_user"_s), DM->Query2->fieldByName(u"id_machine"_s)}, chosen.list);
}

void TForm1::SpeedButton19Click() {
    // The user list must hold a row although removing an entry does not use it.
    if (!userSelected())
        return;
    const AccessList chosen = chosenAccessList(*this);
    removeIfThere({chosen.table, chosen.list->fieldByName(u"user_name"_s)},
                  u"SELECT * FROM "_s + chosen.table + u" WHERE id_users=:id_user"_s,
                  u"DELETE FROM "_s + chosen.table + u" WHERE id_users=:id_users"_s,
                  chosen.list->fieldByName(u"id_users"_s), chosen.list);
}

// Groups and members ("Группы").

void TForm1::SpeedButton22Click() {
    // A group belongs to a machine: with none selected there is nothing to add it to.
    if (!TDM::hasRows(DM->Query2))
        return;
    showGroupEditor(u"add"_s,
                    newRecord({{u"id_group"_s, u"0"_s}, {u"id_machine"_s, DM->Query2->fieldByName(u"id_machine"_s)}}));
}

void TForm1::SpeedButton24Click() {
    // The group stays on its own machine, whichever is selected.
    showGroupEditor(u"edit"_s, currentRowOf(DM->Query9));
}

void TForm1::SpeedButton23Click() {
    if (!DM->connected() || !TDM::hasRows(DM->Query9))
        return;
    removeTogether(u"db_group"_s, DM->Query9->fieldByName(u"group_name"_s), kGroupRemoval, kTakenWithGroup,
                   DM->Query9->fieldByName(u"id_group"_s));
    reopenAll({DM->Query9, DM->Query11, DM->Query12});
}

void TForm1::SpeedButton25Click() {
    platform::showMessage(u"название:     "_s + DM->Query9->fieldByName(u"group_name"_s) + InfoSeparator +
                          u"------------------описание------------------- "_s + InfoSeparator +
                          DM->Query9->fieldByName(u"description"_s));
}

void TForm1::SpeedButton20Click() {
    if (!userSelected() || !TDM::hasRows(DM->Query9))
        return;
    addOnce({u"db_group_and_users"_s, memberName(DM->Query4->fieldByName(u"user_name"_s))}, kMembership, kAddMember,
            {DM->Query4->fieldByName(u"id_user"_s), DM->Query9->fieldByName(u"id_group"_s)}, DM->Query10);
}

void TForm1::SpeedButton21Click() {
    // Takes the selected member out; no user needs to be selected.
    if (!DM->connected() || !TDM::hasRows(DM->Query2) || !TDM::hasRows(DM->Query9))
        return;
    removeIfThere({u"db_group_and_users"_s, memberName(DM->Query10->fieldByName(u"user_name"_s))}, kMember,
                  kRemoveMember, DM->Query10->fieldByName(u"id_group_and_users"_s), DM->Query10);
}
