#pragma once

#include <QList>
#include <QString>

// The rows of one machine summary, as "GO !" reads them: every row read is copied here first and
// its lines are written from the copy. One record is made empty for each report (MachineReport.h) and dropped when
// the text is done. Every field holds its column's value as text (a null as "").

struct TDB_machine {
    QString id_machine;
    QString machine_name;
    QString ip_address;
    QString net_mask;
    QString id_working_group;
    QString inventory_number;
    QString model_name;
    QString model;
    QString owner;
    QString division;
    QString room;
    QString id_utp_cable;
    QString net_hub;
    QString description;
};

struct TDB_net_hub {
    QString id_net_hub;
    QString net_hub_name;
    QString description;
    QString number_ports;
};

struct TDB_working_group {
    QString id_working_group;
    QString working_group_name;
    QString description;
};

struct TDB_users {
    QString id_user;
    QString user_name;
    QString user_password;
    QString id_machine;
    QString description;
};

// An entry of one of the four access lists. The report reads only the entry's key and the user's
// name (the lists are joined with the users); id_user and id_machine stay empty.
struct TDB_access_entry {
    QString id_users;
    QString id_user;
    QString id_machine;
    QString user_name;
};
using TDB_local_users_allow = TDB_access_entry;
using TDB_local_users_deny = TDB_access_entry;
using TDB_net_users_allow = TDB_access_entry;
using TDB_net_users_deny = TDB_access_entry;

// A membership, joined with its user: id_user and id_group stay empty.
struct TDB_group_and_users {
    QString id_group_and_users;
    QString id_user;
    QString id_group;
    QString user_name;
};

// A group of the machine with its members; id_machine and description stay empty.
struct TDB_group {
    QString id_group;
    QString id_machine;
    QString group_name;
    QString description;
    QList<TDB_group_and_users> members;
};

// The rights of a group on a share, joined with the group for its name.
struct TDB_share_permit {
    QString id_share_permit;
    QString id_share;
    QString id_group;
    QString full_access;
    QString changes;
    QString reading;
    QString group_name;
};

struct TDB_shares {
    QString id_share;
    QString share_name;
    QString id_machine;
    QString share_address;
    QString description;
    QList<TDB_share_permit> permits;
};

struct TReport_machine {
    TDB_machine machine;
    QList<TDB_users> users;
    QList<TDB_local_users_allow> local_users_allow;
    QList<TDB_local_users_deny> local_users_deny;
    QList<TDB_net_users_allow> net_users_allow;
    QList<TDB_net_users_deny> net_users_deny;
    QList<TDB_group> groups;
    QList<TDB_shares> shares;
    TDB_net_hub net_hub;
    TDB_working_group working_group;
};
