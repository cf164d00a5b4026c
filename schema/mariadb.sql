-- The inventory's twelve tables on MariaDB.
--
-- Keys are generated on insert (AUTO_INCREMENT) and never handed out again. Every other column
-- is LONGTEXT and accepts any text, a description of a megabyte included. Text compares as
-- exact text, byte for byte (utf8mb4_nopad_bin): no case folding, and trailing blanks count.
-- References between tables are kept by the program, so there are no foreign keys, and no
-- unique constraints either. Every column a statement filters or joins on has an index (text
-- columns by a prefix, as MariaDB requires).
--
-- One statement per semicolon, none inside a statement: loaders split this file on it.

CREATE TABLE IF NOT EXISTS db_working_group (
    id_working_group INT AUTO_INCREMENT PRIMARY KEY,
    working_group_name LONGTEXT,
    description LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS db_machine (
    id_machine INT AUTO_INCREMENT PRIMARY KEY,
    machine_name LONGTEXT,
    ip_address LONGTEXT,
    net_mask LONGTEXT,
    id_working_group LONGTEXT,
    inventory_number LONGTEXT,
    model_name LONGTEXT,
    model LONGTEXT,
    owner LONGTEXT,
    division LONGTEXT,
    room LONGTEXT,
    id_utp_cable LONGTEXT,
    net_hub LONGTEXT,
    description LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_machine_id_working_group ON db_machine (id_working_group(255));
CREATE INDEX IF NOT EXISTS db_machine_machine_name ON db_machine (machine_name(255));
CREATE INDEX IF NOT EXISTS db_machine_net_hub_port ON db_machine (net_hub(255), id_utp_cable(255));

CREATE TABLE IF NOT EXISTS db_net_hub (
    id_net_hub INT AUTO_INCREMENT PRIMARY KEY,
    net_hub_name LONGTEXT,
    number_ports LONGTEXT,
    description LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_net_hub_net_hub_name ON db_net_hub (net_hub_name(255));

CREATE TABLE IF NOT EXISTS db_users (
    id_user INT AUTO_INCREMENT PRIMARY KEY,
    user_name LONGTEXT,
    user_password LONGTEXT,
    id_machine LONGTEXT,
    description LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_users_id_machine ON db_users (id_machine(255));

CREATE TABLE IF NOT EXISTS db_local_users_allow (
    id_users INT AUTO_INCREMENT PRIMARY KEY,
    id_user LONGTEXT,
    id_machine LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_local_users_allow_id_user ON db_local_users_allow (id_user(255));
CREATE INDEX IF NOT EXISTS db_local_users_allow_id_machine ON db_local_users_allow (id_machine(255));

CREATE TABLE IF NOT EXISTS db_local_users_deny (
    id_users INT AUTO_INCREMENT PRIMARY KEY,
    id_user LONGTEXT,
    id_machine LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_local_users_deny_id_user ON db_local_users_deny (id_user(255));
CREATE INDEX IF NOT EXISTS db_local_users_deny_id_machine ON db_local_users_deny (id_machine(255));

CREATE TABLE IF NOT EXISTS db_net_users_allow (
    id_users INT AUTO_INCREMENT PRIMARY KEY,
    id_user LONGTEXT,
    id_machine LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_net_users_allow_id_user ON db_net_users_allow (id_user(255));
CREATE INDEX IF NOT EXISTS db_net_users_allow_id_machine ON db_net_users_allow (id_machine(255));

CREATE TABLE IF NOT EXISTS db_net_users_deny (
    id_users INT AUTO_INCREMENT PRIMARY KEY,
    id_user LONGTEXT,
    id_machine LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_net_users_deny_id_user ON db_net_users_deny (id_user(255));
CREATE INDEX IF NOT EXISTS db_net_users_deny_id_machine ON db_net_users_deny (id_machine(255));

CREATE TABLE IF NOT EXISTS db_group (
    id_group INT AUTO_INCREMENT PRIMARY KEY,
    id_machine LONGTEXT,
    group_name LONGTEXT,
    description LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_group_id_machine ON db_group (id_machine(255));

CREATE TABLE IF NOT EXISTS db_group_and_users (
    id_group_and_users INT AUTO_INCREMENT PRIMARY KEY,
    id_user LONGTEXT,
    id_group LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_group_and_users_id_user ON db_group_and_users (id_user(255));
CREATE INDEX IF NOT EXISTS db_group_and_users_id_group ON db_group_and_users (id_group(255));

CREATE TABLE IF NOT EXISTS db_shares (
    id_share INT AUTO_INCREMENT PRIMARY KEY,
    share_name LONGTEXT,
    id_machine LONGTEXT,
    share_address LONGTEXT,
    description LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_shares_id_machine ON db_shares (id_machine(255));

CREATE TABLE IF NOT EXISTS db_share_permit (
    id_share_permit INT AUTO_INCREMENT PRIMARY KEY,
    id_share LONGTEXT,
    id_group LONGTEXT,
    full_access LONGTEXT,
    changes LONGTEXT,
    reading LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_share_permit_id_share ON db_share_permit (id_share(255));
CREATE INDEX IF NOT EXISTS db_share_permit_id_group ON db_share_permit (id_group(255));
