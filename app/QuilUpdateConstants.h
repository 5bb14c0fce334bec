#pragma once

#include <QString>

// Where the new-version check looks and what it compares against.
namespace QuilUpdateConstants {

// The running version, as the program announces it.
inline const QString kCurrentAppVersion = QStringLiteral("2.11");

// The folder holding "last_version.xml".
inline const QString kDefaultUpdateBaseAddress
    = QStringLiteral("https://updates.orvi.example/software-update/quil/");

namespace detail {
inline QString& updateBaseAddressStorage()
{
    static QString address = kDefaultUpdateBaseAddress;
    return address;
}
} // namespace detail

inline QString updateBaseAddress()
{
    return detail::updateBaseAddressStorage();
}

// Tests only: points the check at another folder (a loopback server). An empty text restores
// the default.
inline void setUpdateBaseAddressForTests(const QString& address)
{
    detail::updateBaseAddressStorage() = address.isEmpty() ? kDefaultUpdateBaseAddress : address;
}

} // namespace QuilUpdateConstants
