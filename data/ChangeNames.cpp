/*
 * Turns a table name into the words and key column of its kind of record, and builds from them the
 * action and record texts of a log entry. namesOf looks its table up with kindOf, which searches
 * the fixed list in kinds(). Table names are matched exactly, case included.
 */
#include "ChangeNames.h"

#include <QList>

namespace changelog {

using namespace Qt::StringLiterals;

namespace {

const QList<RecordKind>& kinds() {
    // An empty name column marks a record without a name of its own; EntryRow::recordName then
    // falls back to the key.
    static const QList<RecordKind> kinds = {
        {u"db_working_group"_s, u"id_working_group"_s, u"working_group_name"_s, u"Рабочая группа"_s,
         u"рабочей группы"_s},
        {u"db_machine"_s, u"id_machine"_s, u"machine_name"_s, u"Машина"_s, u"машины"_s},
        {u"db_net_hub"_s, u"id_net_hub"_s, u"net_hub_name"_s, u"Хаб"_s, u"хаба"_s},
        {u"db_users"_s, u"id_user"_s, u"user_name"_s, u"Пользователь"_s, u"пользователя"_s},
        {u"db_group"_s, u"id_group"_s, u"group_name"_s, u"Группа"_s, u"группы"_s},
        {u"db_shares"_s, u"id_share"_s, u"share_name"_s, u"Ресурс"_s, u"ресурса"_s},
        {u"db_share_permit"_s, u"id_share_permit"_s, {}, u"Разрешение"_s, u"разрешения"_s},
        {u"db_group_and_users"_s, u"id_group_and_users"_s, {}, u"Участник группы"_s, u"участника группы"_s},
        {u"db_local_users_allow"_s, u"id_users"_s, {}, u"Разрешён локальный вход"_s, u"разрешения локального входа"_s},
        {u"db_local_users_deny"_s, u"id_users"_s, {}, u"Запрещён локальный вход"_s, u"запрета локального входа"_s},
        {u"db_net_users_allow"_s, u"id_users"_s, {}, u"Разрешён сетевой доступ"_s, u"разрешения сетевого доступа"_s},
        {u"db_net_users_deny"_s, u"id_users"_s, {}, u"Запрещён сетевой доступ"_s, u"запрета сетевого доступа"_s},
    };
    return kinds;
}

QString verbText(Verb verb) {
    switch (verb) {
    case Verb::Add:
        return u"Добавление"_s;
    case Verb::Edit:
        return u"Изменение"_s;
    case Verb::Remove:
        return u"Удаление"_s;
    }
    return {};
}

} // namespace

RecordKind kindOf(const QString& table) {
    for (const RecordKind& kind : kinds()) {
        if (kind.table == table)
            return kind;
    }
    // The empty key column is how undo() recognizes a table that is not in the list and refuses
    // it.
    return {table, {}, {}, table, table};
}

ChangeNames namesOf(Verb verb, const QString& table, const QString& name, const QString& key) {
    const RecordKind kind = kindOf(table);
    // The name wins over the key: Remove on db_machine with "PC-12" gives "Удаление машины PC-12",
    // while db_share_permit with key 7 alone gives the record "Разрешение №7". With both empty no
    // trailing space is left.
    const QString shown = !name.isEmpty() ? name : key.isEmpty() ? QString() : u"№"_s + key;
    const QString suffix = shown.isEmpty() ? QString() : u' ' + shown;
    return {verbText(verb) + u' ' + kind.genitive + suffix, kind.nominative + suffix};
}

} // namespace changelog
