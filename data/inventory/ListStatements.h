#pragma once

#include <QString>

// The statements of the lists that follow the selected machine, group and share, which the
// machine report runs again on its own scratch queries, and the lookups that the editors, the
// window and the report share.
namespace dat {
// Each statement on one line, so that it reads as it runs.
// clang-format off
inline const QString kLocalAllowed =
    QStringLiteral("SELECT l_a.id_users, u.user_name FROM db_users u, db_local_users_allow l_a WHERE  l_a.id_machine=:id_machine AND u.id_user=l_a.id_user");
inline const QString kLocalDenied =
    QStringLiteral("SELECT l_a.id_users, u.user_name FROM db_users u, db_local_users_deny l_a WHERE  l_a.id_machine=:id_machine AND u.id_user=l_a.id_user");
inline const QString kNetAllowed =
    QStringLiteral("SELECT l_a.id_users, u.user_name FROM db_users u, db_net_users_allow l_a WHERE  l_a.id_machine=:id_machine AND u.id_user=l_a.id_user");
inline const QString kNetDenied =
    QStringLiteral("SELECT l_a.id_users, u.user_name FROM db_users u, db_net_users_deny l_a WHERE  l_a.id_machine=:id_machine AND u.id_user=l_a.id_user");
inline const QString kMembersOfGroup =
    QStringLiteral("SELECT g_u.id_group_and_users, u.user_name FROM db_group_and_users g_u, db_users u WHERE g_u.id_group=:id_group AND u.id_user=g_u.id_user");
inline const QString kRightsOnShare =
    QStringLiteral("SELECT p.id_share_permit, p.id_share, p.id_group, g.group_name, p.full_access, p.changes, p.reading FROM db_share_permit p, db_group g  WHERE p.id_share=:id_share AND g.id_group=p.id_group");
// clang-format on

inline const QString kHubByName = QStringLiteral("SELECT * FROM db_net_hub WHERE net_hub_name=:net_hub_name");
inline const QString kUsersOfMachine = QStringLiteral("SELECT * FROM db_users WHERE id_machine=:id_machine");
// Machines know their hub by its name: a renamed hub takes its machines with it.
inline const QString kRenameHubInMachines =
    QStringLiteral("UPDATE db_machine SET net_hub=:nu_net_hub_name WHERE net_hub=:old_net_hub_name");
} // namespace dat
