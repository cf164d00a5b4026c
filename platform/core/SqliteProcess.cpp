#include "SqliteProcess.h"

#include <dlfcn.h>
#include <mutex>

namespace platform {

namespace {

// sqlite3.h: SQLITE_CONFIG_MEMSTATUS, whose one argument (an int) turns the statistics on or off.
constexpr int kConfigMemoryStatistics = 9;

} // namespace

void sqliteWithoutMemoryStatistics() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The library the driver links against, by its soname: loaded now, it is the one the
        // driver finds loaded, and it stays for the process's life as the driver's does.
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            return;
        using Config = int (*)(int, ...);
        if (const auto config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config")))
            // Refused (SQLITE_MISUSE) once the library has started: then it stays as it is.
            config(kConfigMemoryStatistics, 0);
    });
}

} // namespace platform
