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
