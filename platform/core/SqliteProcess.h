#pragma once

namespace platform {

// Before the first connection to an SQLite file: the SQLite library that the driver loads stops
// keeping its statistics of memory in use, which take one lock of the whole process for every
// allocation, so that connections reading on several threads at once (the readers) do not wait
// for one another at every row. Nothing reads those statistics. Does nothing once the library
// has started (after the first connection), nor where it cannot be found.
void sqliteWithoutMemoryStatistics();

} // namespace platform
