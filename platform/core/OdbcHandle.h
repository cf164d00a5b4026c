#pragma once

// The owner of an ODBC handle and the API's integer widths, spelled without the API's headers,
// so that the layer's own class declarations hold them while no header above the layer sees
// ODBC. Private to the layer; Odbc.h checks that the widths are the API's own.

namespace platform::odbc {

using RawHandle = void*;       // SQLHANDLE
using SmallInt = short;        // SQLSMALLINT, SQLRETURN
using Length = long;           // SQLLEN
using ULength = unsigned long; // SQLULEN

// The engines whose drivers the layer knows apart: their error codes mean different things.
enum class Engine { SQLite, MariaDB, Other };

// Owns one ODBC handle and frees it.
class Handle {
public:
    Handle() = default;
    Handle(SmallInt type, RawHandle input);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept;
    Handle& operator=(Handle&& other) noexcept;

    RawHandle get() const { return m_handle; }
    SmallInt type() const { return m_type; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset();

private:
    SmallInt m_type = 0;
    RawHandle m_handle = nullptr;
};

} // namespace platform::odbc
