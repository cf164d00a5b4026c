-- The inventory's twelve tables on SQLite.
--
-- Keys are generated on insert and never reused (AUTOINCREMENT): rows that still refer to a
-- removed row must not find a new row under its key. Every other column is TEXT and accepts any
-- text; a key compared with a text parameter holding its digits finds its row. References
-- between tables are kept by the program, so there are no foreign keys, and no unique
-- constraints either. Every column a statement filters or joins on has an index.
--
-- One statement per semicolon, none inside a statement: loaders split this file on it.

CREATE TABLE IF NOT EXISTS db_working_group (
    id_working_group INTEGER PRIMARY KEY AUTOINCREMENT,
    working_group_name TEXT,
    description TEXT
);

CREATE TABLE IF NOT EXISTS db_machine (
    id_machine INTEGER PRIMARY KEY AUTOINCREMENT,
    machine_name TEXT,
    ip_address TEXT,
    net_mask TEXT,
    id_working_group TEXT,
    inventory_number TEXT,
    model_name TEXT,
    model TEXT,
    owner TEXT,
    division TEXT,
    room TEXT,
    id_utp_cable TEXT,
    net_hub TEXT,
    description TEXT
);
CREATE INDEX IF NOT EXISTS db_machine_id_working_group ON db_machine (id_working_group);
CREATE INDEX IF NOT EXISTS db_machine_machine_name ON db_machine (machine_name);
CREATE INDEX IF NOT EXISTS db_machine_net_hub_port ON db_machine (net_hub, id_utp_cable);

CREATE TABLE IF NOT EXISTS db_net_hub (
    id_net_hub INTEGER PRIMARY KEY AUTOINCREMENT,
    net_hub_name TEXT,
    number_ports TEXT,
    description TEXT
);
CREATE INDEX IF NOT EXISTS db_net_hub_net_hub_name ON db_net_hub (net_hub_name);

CREATE TABLE IF NOT EXISTS db_users (
    id_user INTEGER PRIMARY KEY AUTOINCREMENT,
    user_name TEXT,
    user_password TEXT,
    id_machine TEXT,
    description TEXT
);
CREATE INDEX IF NOT EXISTS db_users_id_machine ON db_users (id_machine);

CREATE TABLE IF NOT EXISTS db_local_users_allow (
    id_users INTEGER PRIMARY KEY AUTOINCREMENT,
    id_user TEXT,
    id_machine TEXT
);
CREATE INDEX IF NOT EXISTS db_local_users_allow_id_user ON db_local_users_allow (id_user);
CREATE INDEX IF NOT EXISTS db_local_users_allow_id_machine ON db_local_users_allow (id_machine);

CREATE TABLE IF NOT EXISTS db_local_users_deny (
    id_users INTEGER PRIMARY KEY AUTOINCREMENT,
    id_user TEXT,
    id_machine TEXT
);
CREATE INDEX IF NOT EXISTS db_local_users_deny_id_user ON db_local_users_deny (id_user);
CREATE INDEX IF NOT EXISTS db_local_users_deny_id_machine ON db_local_users_deny (id_machine);

CREATE TABLE IF NOT EXISTS db_net_users_allow (
    id_users INTEGER PRIMARY KEY AUTOINCREMENT,
    id_user TEXT,
    id_machine TEXT
);
CREATE INDEX IF NOT EXISTS db_net_users_allow_id_user ON db_net_users_allow (id_user);
CREATE INDEX IF NOT EXISTS db_net_users_allow_id_machine ON db_net_users_allow (id_machine);

CREATE TABLE IF NOT EXISTS db_net_users_deny (
    id_users INTEGER PRIMARY KEY AUTOINCREMENT,
    id_user TEXT,
    id_machine TEXT
);
CREATE INDEX IF NOT EXISTS db_net_users_deny_id_user ON db_net_users_deny (id_user);
CREATE INDEX IF NOT EXISTS db_net_users_deny_id_machine ON db_net_users_deny (id_machine);

CREATE TABLE IF NOT EXISTS db_group (
    id_group INTEGER PRIMARY KEY AUTOINCREMENT,
    id_machine TEXT,
    group_name TEXT,
    description TEXT
);
CREATE INDEX IF NOT EXISTS db_group_id_machine ON db_group (id_machine);

CREATE TABLE IF NOT EXISTS db_group_and_users (
    id_group_and_users INTEGER PRIMARY KEY AUTOINCREMENT,
    id_user TEXT,
    id_group TEXT
);
CREATE INDEX IF NOT EXISTS db_group_and_users_id_user ON db_group_and_users (id_user);
CREATE INDEX IF NOT EXISTS db_group_and_users_id_group ON db_group_and_users (id_group);

CREATE TABLE IF NOT EXISTS db_shares (
    id_share INTEGER PRIMARY KEY AUTOINCREMENT,
    share_name TEXT,
    id_machine TEXT,
    share_address TEXT,
    description TEXT
);
CREATE INDEX IF NOT EXISTS db_shares_id_machine ON db_shares (id_machine);

CREATE TABLE IF NOT EXISTS db_share_permit (
    id_share_permit INTEGER PRIMARY KEY AUTOINCREMENT,
    id_share TEXT,
    id_group TEXT,
    full_access TEXT,
    changes TEXT,
    reading TEXT
);
CREATE INDEX IF NOT EXISTS db_share_permit_id_share ON db_share_permit (id_share);
CREATE INDEX IF NOT EXISTS db_share_permit_id_group ON db_share_permit (id_group);
