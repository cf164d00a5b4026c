#pragma once

#include <QString>

// A record of the inventory that a window can take the person to: its kind and its key. The
// main window goes to it as clicks there would (TForm1::goTo).
enum class RecordKind {
    Machine,
    Hub,
    User,
    Group,
    Share,
    WorkingGroup,
    // The access lists of a machine (the key is the machine's): tab "Доступ".
    AccessLists,
    // Nothing to go to: a record that no list of the main window shows.
    None,
};

struct RecordRef {
    RecordKind kind = RecordKind::None;
    QString key;
};
