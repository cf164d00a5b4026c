-- The change log on MariaDB: two tables beside the inventory's twelve, kept apart from them so
-- that an inventory may go without it (the program then writes no log).
--
-- db_change_log holds one row per change the program made, db_change_row one row per table
-- row that change touched, with the whole row before and after as a compact JSON object
-- {column: text or null}. Times are UTC texts 'YYYY-MM-DD HH:MM:SS', which sort as text.
--
-- One statement per semicolon, none inside a statement: loaders split this file on it.

CREATE TABLE IF NOT EXISTS db_change_log (
    id_change INT AUTO_INCREMENT PRIMARY KEY,
    changed_at LONGTEXT,
    os_user LONGTEXT,
    os_host LONGTEXT,
    session_id LONGTEXT,
    action LONGTEXT,
    record LONGTEXT,
    undoes INT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_change_log_session_id ON db_change_log (session_id(64));
CREATE INDEX IF NOT EXISTS db_change_log_changed_at ON db_change_log (changed_at(32));
CREATE INDEX IF NOT EXISTS db_change_log_undoes ON db_change_log (undoes);

CREATE TABLE IF NOT EXISTS db_change_row (
    id_change_row INT AUTO_INCREMENT PRIMARY KEY,
    id_change INT,
    row_order INT,
    table_name LONGTEXT,
    key_column LONGTEXT,
    key_value LONGTEXT,
    before_values LONGTEXT,
    after_values LONGTEXT
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
CREATE INDEX IF NOT EXISTS db_change_row_id_change ON db_change_row (id_change);
CREATE INDEX IF NOT EXISTS db_change_row_table_key ON db_change_row (table_name(64), key_value(32));
