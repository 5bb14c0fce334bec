/*
 * Wraps already written lines in an XML element, reporting problems once at the end, and parses
 * option text into a dictionary.
 */
#include "RVArrayUtils.h"

#include "XmlWriting_p.h"

void RVArrayUtils::xmlEmbedInNodeWithName(QStringList& lines, const QString& nodeName,
    const QString& indent, const QHash<QString, QVariant>& attributes)
{
    XmlWriting::Issues issues;
    XmlWriting::embedInNode(lines, nodeName, indent, attributes, &issues);
    XmlWriting::warnAbout(issues, QStringLiteral("RVArrayUtils"), nodeName);
}

QHash<QString, QVariant> RVArrayUtils::dictionaryFromTransformOptions(const QString& options)
{
    QHash<QString, QVariant> dictionary;
    QString rest = options;
    // Each round cuts at the first colon, then at the first comma after it. "x:1:2, y" gives x
    // with "1:2" and drops y; "a, b: 1" gives the key "a, b".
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
