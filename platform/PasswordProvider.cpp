/*
 * Keeps one process-wide provider pointer without owning it; each install replaces the last.
 */
#include "PasswordProvider.h"

namespace platform {

namespace {

PasswordProvider* g_installed = nullptr;

} // namespace

PasswordProvider::~PasswordProvider() {
    // Destroying a provider already replaced must leave its successor installed.
    if (g_installed == this)
        g_installed = nullptr;
}

PasswordProvider* PasswordProvider::current() {
    return g_installed;
}

void PasswordProvider::install(PasswordProvider* provider) {
    g_installed = provider;
}

} // namespace platform
