#pragma once

#include <QString>

// Header tables that a source file of the library copies for itself; not exported.
namespace {

constexpr int kRVCompressorRatioCount = 11;
const QString kRVCompressorRatioStrings[kRVCompressorRatioCount] = {
    QStringLiteral("1:1"),
    QStringLiteral("1.1:1"),
    QStringLiteral("1.3:1"),
    QStringLiteral("1.4:1"),
    QStringLiteral("1.7:1"),
    QStringLiteral("2:1"),
    QStringLiteral("2.5:1"),
    QStringLiteral("3.3:1"),
    QStringLiteral("5:1"),
    QStringLiteral("10:1"),
    QStringLiteral("∞:1"),
};

const QString kRVQuoteString = QStringLiteral("\"");
const QString kRVEscapedQuoteString = QStringLiteral("\\\"");

} // namespace
