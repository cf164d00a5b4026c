-- The change log on SQLite: two tables beside the inventory's twelve, kept apart from them so
-- that an inventory may go without it (the program then writes no log).
--
-- db_change_log holds one row per change the program made, db_change_row one row per table
-- row that change touched, with the whole row before and after as a compact JSON object
-- {column: text or null}. Times are UTC texts 'YYYY-MM-DD HH:MM:SS', which sort as text.
--
-- One statement per semicolon, none inside a statement: loaders split this file on it.

CREATE TABLE IF NOT EXISTS db_change_log (
    id_change INTEGER PRIMARY KEY AUTOINCREMENT,
    changed_at TEXT,
    os_user TEXT,
    os_host TEXT,
    session_id TEXT,
    action TEXT,
    record TEXT,
    undoes INTEGER
);
CREATE INDEX IF NOT EXISTS db_change_log_session_id ON db_change_log (session_id);
CREATE INDEX IF NOT EXISTS db_change_log_changed_at ON db_change_log (changed_at);
CREATE INDEX IF NOT EXISTS db_change_log_undoes ON db_change_log (undoes);

CREATE TABLE IF NOT EXISTS db_change_row (
    id_change_row INTEGER PRIMARY KEY AUTOINCREMENT,
    id_change INTEGER,
    row_order INTEGER,
    table_name TEXT,
    key_column TEXT,
    key_value TEXT,
    before_values TEXT,
    after_values TEXT
);
CREATE INDEX IF NOT EXISTS db_change_row_id_change ON db_change_row (id_change);
CREATE INDEX IF NOT EXISTS db_change_row_table_key ON db_change_row (table_name, key_value);
