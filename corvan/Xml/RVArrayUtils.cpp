#include "RVArrayUtils.h"

#include "RVStringUtils.h"

void RVArrayUtils::xmlEmbedInNodeWithName(QStringList& lines, const QString& nodeName,
    const QString& indent, const QHash<QString, QVariant>& attributes)
{
    if (nodeName.isEmpty())
        return;
    QString attributeText;
    if (!attributes.isEmpty()) {
        QStringList pairs;
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            pairs << QStringLiteral("%1=\"%2\"")
                         .arg(
                             it.key(), RVStringUtils::xmlSimpleEscapeString(it.value().toString()));
        }
        attributeText = QLatin1Char(' ') + pairs.join(QLatin1Char(' '));
    }
    if (lines.isEmpty()) {
        lines << QStringLiteral("%1<%2%3/>").arg(indent, nodeName, attributeText);
        return;
    }
    lines.prepend(QStringLiteral("%1<%2%3>").arg(indent, nodeName, attributeText));
    lines << QStringLiteral("%1</%2>").arg(indent, nodeName);
}

QHash<QString, QVariant> RVArrayUtils::dictionaryFromTransformOptions(const QString& options)
{
    QHash<QString, QVariant> dictionary;
    QString rest = options;
    while (!rest.isEmpty()) {
        const int colon = rest.indexOf(QLatin1Char(':'));
        const QString key = (colon < 0 ? rest : rest.left(colon)).simplified();
        rest = colon < 0 ? QString() : rest.mid(colon + 1);
        const int comma = rest.indexOf(QLatin1Char(','));
        const QString value = (comma < 0 ? rest : rest.left(comma)).simplified();
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        if (!key.isEmpty() && !value.isEmpty())
            dictionary.insert(key, QVariant(value));
    }
    return dictionary;
}
