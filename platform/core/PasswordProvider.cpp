/*
 * Keeps one process-wide pointer to the provider in force, which it does not own, and the helpers
 * that empty secrets.
 */
#include "PasswordProvider.h"

#include <cstring>

namespace platform {

namespace {

PasswordProvider* g_installed = nullptr;

} // namespace

PasswordProvider::~PasswordProvider() {
    // Destroying a provider that has since been replaced leaves its successor installed.
    if (g_installed == this)
        g_installed = nullptr;
}

PasswordProvider* PasswordProvider::current() {
    return g_installed;
}

void PasswordProvider::install(PasswordProvider* provider) {
    g_installed = provider;
}

void wipe(QByteArray& secret) {
    if (!secret.isEmpty())
        std::memset(secret.data(), 0, size_t(secret.size()));
    secret.clear();
}

void wipe(QString& secret) {
    if (!secret.isEmpty())
        secret.fill(QChar(u'\0'));
    secret.clear();
}

} // namespace platform
