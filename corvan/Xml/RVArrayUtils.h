#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class CORVAN_EXPORT RVArrayUtils
{
public:
    RVArrayUtils() = delete;

    // Wraps lines in an element named nodeName at indent, with the attributes on its start tag;
    // no lines give a self-closing element, an empty name leaves the lines alone. A name that
    // cannot be an XML name empties the lines, and an attribute whose name cannot be one is left
    // out, each with a Warning.
    static void xmlEmbedInNodeWithName(QStringList& lines, const QString& nodeName,
        const QString& indent, const QHash<QString, QVariant>& attributes);

    // "key: value" pairs separated by commas, keys and values trimmed with inner white space
    // made single; pairs with an empty key or value are dropped, a later pair replaces an
    // earlier one. Values stay text.
    static QHash<QString, QVariant> dictionaryFromTransformOptions(const QString& options);
};
