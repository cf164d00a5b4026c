#include "WarmUp.h"

#include <array>
#include <dlfcn.h>
#include <odbcinst.h>
#include <system_error>

#ifdef ORVELLA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace platform {

namespace {

#ifdef ORVELLA_HAVE_FONTCONFIG
constexpr bool kFontConfiguration = true;
#else
constexpr bool kFontConfiguration = false;
#endif

std::string profileString(const char* section, const char* key, const char* file) {
    std::array<char, 4096> value{};
    SQLGetPrivateProfileString(section, key, "", value.data(), int(value.size()), file);
    return value.data();
}

// The library that the driver manager loads for the data source: its entry Driver, a path or
// the name of a driver whose path odbcinst.ini gives. Empty when there is no such data source.
std::string driverLibraryOf(const std::string& dataSource) {
    const std::string driver = profileString(dataSource.c_str(), "Driver", "odbc.ini");
    if (driver.empty() || driver.find('/') != std::string::npos)
        return driver;
    return profileString(driver.c_str(), "Driver", "odbcinst.ini");
}

} // namespace

WarmUp::WarmUp(const char* dataSource) {
    if (!kFontConfiguration && !dataSource)
        return;
    try {
        m_thread = std::thread([this, name = std::string(dataSource ? dataSource : "")] { run(name); });
    } catch (const std::exception&) {
        // No thread to be had: the work is done where it is needed, as without a head start.
    }
}

WarmUp::~WarmUp() {
    finish();
    if (m_driver)
        dlclose(m_driver);
}

void WarmUp::finish() {
    // A step not begun by now is left to where it is needed: waiting for it here would only
    // move its cost, and the thread may have had little of the processor.
    m_finishing = true;
    if (m_thread.joinable())
        m_thread.join();
}

void WarmUp::run(const std::string& dataSource) noexcept {
    if (m_finishing)
        return;
#ifdef ORVELLA_HAVE_FONTCONFIG
    // Loads the configuration and the font caches and makes them the current ones, which the
    // toolkit's font database then finds ready. On failure fontconfig has printed why, once, and
    // the toolkit goes on with fontconfig's fallback as it would have without this.
    FcInit();
#endif
    // After the fonts: by then the application object has loaded its display's plugin, whose
    // loading would otherwise wait for this one.
    if (dataSource.empty() || m_finishing)
        return;
    try {
        // The driver manager then finds it loaded. A library that is not there is left for the
        // connect to report, in its own words.
        const std::string library = driverLibraryOf(dataSource);
        if (!library.empty())
            m_driver = dlopen(library.c_str(), RTLD_LAZY);
    } catch (const std::exception&) {
        // No memory for a path: only the head start is lost.
    }
}

} // namespace platform
