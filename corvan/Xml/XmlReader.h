#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QIODevice;
class QXmlStreamReader;

// Reads a whole XML document into one QVariantHash: attributes and child elements under their
// plain names, text under "__text" (a list when it came in several runs), repeated children as
// lists, elements without attributes and children as their text (dropped when empty), and the
// root's name under "__name". All values are strings.
class CORVAN_EXPORT XmlReader : public QObject
{
    Q_OBJECT

public:
    static const QString g_XMLDictionaryNodeNameKey; // "__name"
    static const QString g_XMLDictionaryTextKey; // "__text"
    static const QString g_XMLDictionaryCommentsKey; // "__comments"
    static const QString g_XMLDictionaryAttributesKey; // "__attributes"
    static const QString g_XMLDictionaryReservedPrefix; // "__"
    static const QString g_XMLDictionaryAttributePrefix; // "_"

    explicit XmlReader(QObject* parent = nullptr);
    ~XmlReader() override;

    void makeXmlReader();
    bool readWithDevice(QIODevice* device);
    bool readWithData(const QByteArray& data);
    bool readWithString(const QString& text);
    // A file that cannot be read raises its error on the stream reader as a custom error and
    // leaves the result alone; no readCompleted is emitted then.
    bool readWithFile(const QString& path);
    // Reads from a stream reader that the caller owns and has prepared.
    bool readWithReader(QXmlStreamReader* reader);

    // About the reader's own stream reader; empty when there is none.
    QString errorString() const;
    QString errorTypeString() const;

    // The result's dictionary, or an empty one.
    const QVariantHash& getXmlDictionaryRef() const;

    QString getTextForNode(const QVariantHash& node) const;
    QStringList getCommentsForNode(const QVariantHash& node) const;
    QVariantHash getChildNodesForNode(const QVariantHash& node) const;
    QVariantHash getAttributesForNode(const QVariantHash& node) const;
    // "__name" of the node, else the first key of parent whose value equals the node or is a
    // list holding an equal element.
    QString getNameForNode(const QVariantHash& node, const QVariantHash& parent) const;

public slots:
    void clear();
    void printElementsTree() const;

signals:
    void readCompleted(bool p_hasError = false);

private:
    struct Node;
    struct Value;
    struct OpenElement;

    void processStartElement(QXmlStreamReader* reader);
    void processText(const QString& text);
    void processEndElement();
    bool finishRead(bool hasError);
    void resetTree();

    QXmlStreamReader* m_reader = nullptr;
    QVariant m_result;
    // The tree of the read under way; turned into m_result when the read ends.
    std::shared_ptr<Node> m_root;
    std::vector<OpenElement> m_stack;
};
