#pragma once

// What an engine's error codes mean to the person at the window: each kind of failure that a user
// can meet is told in one sentence of the program's language, saying what happened and what to
// do, above the engine's own text. Private to the layer: include it from sources only.

#include "Odbc.h"

#include <QList>
#include <QString>

namespace platform::odbc {

// Whether the record says the connection is gone (a communication failure, the server closed it,
// went away or stopped answering) or can never write again (an SQLite file it opened read-only):
// only a new connection goes on.
bool endsConnection(Engine engine, const DiagnosticCode& code);

// Whether the record says the engine undid the transaction because another connection changed
// the same rows at the same moment.
bool undoneByConflict(Engine engine, const DiagnosticCode& code);

// The sentence for the first record that calls for one; empty when none does.
QString explanation(Engine engine, const QList<DiagnosticCode>& codes);

} // namespace platform::odbc
