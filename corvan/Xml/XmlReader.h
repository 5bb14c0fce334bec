#pragma once

#include "corvan_global.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QBuffer;
class QIODevice;
class QXmlStreamReader;

// Reads a whole XML document into one QVariantHash: attributes and child elements under their
// plain names, text under "__text" (a list when it came in several runs), repeated children as
// lists, elements without attributes and children as their text (dropped when empty), and the
// root's name under "__name". All values are strings. Attributes whose names begin with the
// reserved prefix "__" go into the node's "__attributes" dictionary, and child elements whose
// names begin with it into its "__children" dictionary (by the rules of any other child), never
// over the reader's own entries.
class CORVAN_EXPORT XmlReader : public QObject
{
    Q_OBJECT

public:
    static const QString g_XMLDictionaryNodeNameKey; // "__name"
    static const QString g_XMLDictionaryTextKey; // "__text"
    static const QString g_XMLDictionaryCommentsKey; // "__comments"
    static const QString g_XMLDictionaryAttributesKey; // "__attributes"
    static const QString g_XMLDictionaryReservedChildrenKey; // "__children"
    static const QString g_XMLDictionaryReservedPrefix; // "__"
    static const QString g_XMLDictionaryAttributePrefix; // "_"

    explicit XmlReader(QObject* parent = nullptr);
    ~XmlReader() override;

    void makeXmlReader();
    // Qt's stream reader reads from the device as it comes, unscanned: a start tag's attributes
    // cost it time with the square of their number, and this read takes that cost.
    bool readWithDevice(QIODevice* device);
    // The whole document at hand, the reads below scan it before an element is read: a start
    // tag with more than CorvanLimits::kXmlMaxAttributes attributes (in the text or in an
    // entity's, the defaults declared for its element counted) or more than
    // CorvanLimits::kXmlMaxNamespaceDeclarations namespace declarations, or a document type that
    // declares more than CorvanLimits::kXmlMaxAttributeDeclarations (those of a parameter entity
    // at each reference to it; none the stream reader skips), fails the read at once, with its
    // reason and line; so does a document whose bytes do not match the encoding it declares.
    bool readWithData(const QByteArray& data);
    bool readWithString(const QString& text);
    // A file that cannot be read raises its error on the stream reader as a custom error and
    // leaves the result alone; no readCompleted is emitted then.
    bool readWithFile(const QString& path);
    // Reads from a stream reader that the caller owns and has prepared, unscanned, as
    // readWithDevice: it takes the stream reader's cost of many attributes.
    bool readWithReader(QXmlStreamReader* reader);

    // With refuse set, a document that declares a document type (and so could declare
    // entities) fails at its declaration. Off by default.
    // Read from data or a string, a document whose declared entities, expanded at every '&' it
    // holds (in whatever encoding it declares), could give more than 4 Mi characters plus 8 per
    // character of the document fails at its declaration: a few references to a long entity
    // would otherwise cost gigabytes. So does one whose parameter entity references, each read
    // whole where it stands, would be read into more.
    void setRefusesDocumentType(bool refuse) { m_refusesDocumentType = refuse; }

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
    struct OpenElement;

    void processStartElement(QXmlStreamReader* reader);
    void processText(const QString& text);
    void processEndElement();
    bool finishRead(bool hasError);
    void resetTree();
    // One shared copy of each element and attribute name.
    QString internedName(const QStringRef& name);
    // For a document read from data or a string, before the stream reader reads past its
    // declaration: refuses it when it holds more attributes than the stream reader reads in
    // proportional time (XmlMarkupScan), else counts its references. The text is decoded as
    // the stream reader decodes it.
    void scanSource(QXmlStreamReader* reader);
    // Refuses a document whose entity references could expand past the budget.
    void checkEntityExpansions(QXmlStreamReader* reader);
    // Refuses a document one of whose entities holds an element of too many attributes.
    void checkEntityAttributes(QXmlStreamReader* reader);

    QXmlStreamReader* m_reader = nullptr;
    // The device through which readWithData feeds the stream reader; it keeps the data until
    // the next read.
    QBuffer* m_dataDevice = nullptr;
    QVariant m_result;
    // The elements still open, root first. Each builds its own dictionary, which goes into its
    // parent when it ends, so that nothing is searched for.
    std::vector<OpenElement> m_stack;
    bool m_rootSeen = false;
    QSet<QString> m_names;
    bool m_refusesDocumentType = false;
    // The references a document read by readWithData or readWithString may hold at most (its
    // '&' characters as the stream reader decodes them); -1 for other sources.
    qint64 m_referenceCount = -1;
    qint64 m_sourceSize = 0;
    // The bytes of the document under way in readWithData, else null.
    const QByteArray* m_sourceData = nullptr;
    // The text of the document under way in readWithString, else null.
    const QString* m_sourceText = nullptr;
    // The encoding the document under way declares; empty when it declares none.
    QString m_declaredEncoding;
    // The attributes the declarations of the document under way give its elements by default,
    // by element name; its entities' elements get them too.
    QHash<QString, QSet<QString>> m_attributeDefaults;
};
