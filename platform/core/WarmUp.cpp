#include "WarmUp.h"

#include "OdbcConnect.h"

#include <cstdint>
#include <dlfcn.h>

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

// OpenSSL's one-time set-up, when the driver brings OpenSSL (found among the libraries the driver
// loaded, so that it is the driver's own OpenSSL): run here first, with the options the MariaDB
// driver's client library gives it (load the configuration, as OpenSSL does by default), it is
// done when the connect asks for it. OpenSSL runs it once per process, from whichever thread
// calls it first, and sets itself up the same way when nobody asks; a driver without OpenSSL has
// no such function.
void setUpOpenSsl(void* driver) {
    using InitSsl = int (*)(std::uint64_t options, const void* settings);
    constexpr std::uint64_t kLoadConfiguration = 0x40; // OPENSSL_INIT_LOAD_CONFIG
    if (void* init = dlsym(driver, "OPENSSL_init_ssl"))
        reinterpret_cast<InitSsl>(init)(kLoadConfiguration, nullptr);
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
        const QByteArray library = odbc::driverLibrary(QByteArray::fromStdString(dataSource));
        if (!library.isEmpty())
            m_driver = dlopen(library.constData(), RTLD_LAZY);
        if (m_driver && !m_finishing)
            setUpOpenSsl(m_driver);
    } catch (const std::exception&) {
        // No memory for a path: only the head start is lost.
    }
}

} // namespace platform
