#include "XmlReader.h"

#include "RVFileUtils.h"
#include "RVVariantUtils.h"

#include <QIODevice>
#include <QXmlStreamReader>

const QString XmlReader::g_XMLDictionaryNodeNameKey = QStringLiteral("__name");
const QString XmlReader::g_XMLDictionaryTextKey = QStringLiteral("__text");
const QString XmlReader::g_XMLDictionaryCommentsKey = QStringLiteral("__comments");
const QString XmlReader::g_XMLDictionaryAttributesKey = QStringLiteral("__attributes");
const QString XmlReader::g_XMLDictionaryReservedPrefix = QStringLiteral("__");
const QString XmlReader::g_XMLDictionaryAttributePrefix = QStringLiteral("_");

// The tree of a read under way. Nodes live on the heap so that an open element keeps its
// place while siblings are added around it; values are turned into QVariants at the end.
struct XmlReader::Value
{
    enum Kind { Text, Element, List };

    static Value text(const QString& text)
    {
        Value value;
        value.kind = Text;
        value.string = text;
        return value;
    }

    bool isNull() const { return kind == Text && string.isNull(); }

    Kind kind = Text;
    QString string;
    std::shared_ptr<Node> node;
    QList<Value> items;
};

struct XmlReader::Node
{
    QHash<QString, Value> entries;
};

struct XmlReader::OpenElement
{
    Node* node = nullptr;
};

namespace {

// Deeper documents are refused: the result is built and released recursively, so an unbounded
// depth would exhaust the stack.
constexpr std::size_t kMaxDepth = 1024;

bool isReservedNodeKey(const QString& key)
{
    return key == XmlReader::g_XMLDictionaryCommentsKey || key == XmlReader::g_XMLDictionaryTextKey
        || key == XmlReader::g_XMLDictionaryNodeNameKey;
}

} // namespace

XmlReader::XmlReader(QObject* parent) : QObject(parent) { }

XmlReader::~XmlReader()
{
    delete m_reader;
}

void XmlReader::makeXmlReader()
{
    if (!m_reader)
        m_reader = new QXmlStreamReader();
}

bool XmlReader::readWithDevice(QIODevice* device)
{
    makeXmlReader();
    m_reader->setDevice(device);
    return readWithReader(m_reader);
}

bool XmlReader::readWithData(const QByteArray& data)
{
    makeXmlReader();
    m_reader->clear();
    m_reader->addData(data);
    return readWithReader(m_reader);
}

bool XmlReader::readWithString(const QString& text)
{
    makeXmlReader();
    m_reader->clear();
    m_reader->addData(text);
    return readWithReader(m_reader);
}

bool XmlReader::readWithFile(const QString& path)
{
    QByteArray* data = nullptr;
    CorvanConstants::QError* error = nullptr;
    if (!RVFileUtils::readDataFromPath(path, &data, QIODevice::Text, &error)) {
        makeXmlReader();
        m_reader->raiseError(error ? error->message : QString());
        delete error;
        delete data;
        return false;
    }
    const bool read = readWithData(*data);
    delete data;
    delete error;
    return read;
}

bool XmlReader::readWithReader(QXmlStreamReader* reader)
{
    clear();
    for (;;) {
        if (reader->atEnd() || reader->hasError())
            return finishRead(true);
        switch (reader->readNext()) {
        case QXmlStreamReader::Invalid:
            return finishRead(true);
        case QXmlStreamReader::EndDocument:
            return finishRead(false);
        case QXmlStreamReader::StartElement:
            processStartElement(reader);
            break;
        case QXmlStreamReader::EndElement:
            processEndElement();
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections arrive here as well.
            if (!reader->isWhitespace())
                processText(reader->text().toString());
            break;
        default:
            break;
        }
    }
}

void XmlReader::processStartElement(QXmlStreamReader* reader)
{
    const bool isRoot = !m_root;
    if (!isRoot && m_stack.empty())
        return; // the stream reader reports a second root as an error first
    if (m_stack.size() >= kMaxDepth) {
        reader->raiseError(tr("Elements nested deeper than %1 levels").arg(kMaxDepth));
        return;
    }

    auto node = std::make_shared<Node>();
    const QString name = reader->name().toString();
    if (isRoot)
        node->entries.insert(g_XMLDictionaryNodeNameKey, Value::text(name));
    const QXmlStreamAttributes attributes = reader->attributes();
    for (const QXmlStreamAttribute& attribute : attributes)
        node->entries.insert(
            attribute.name().toString(), Value::text(attribute.value().toString()));

    if (isRoot) {
        m_root = node;
        m_stack.push_back({node.get()});
        return;
    }

    Value element;
    element.kind = Value::Element;
    element.node = node;
    Value& entry = m_stack.back().node->entries[name];
    if (entry.kind == Value::List) {
        entry.items.append(element);
    } else if (!entry.isNull()) {
        Value list;
        list.kind = Value::List;
        list.items << entry << element;
        entry = list;
    } else {
        entry = element;
    }
    m_stack.push_back({node.get()});
}

void XmlReader::processText(const QString& text)
{
    if (text.isEmpty() || m_stack.empty())
        return;
    Value& entry = m_stack.back().node->entries[g_XMLDictionaryTextKey];
    if (entry.kind == Value::List) {
        entry.items.append(Value::text(text));
    } else if (!entry.isNull()) {
        Value list;
        list.kind = Value::List;
        list.items << entry << Value::text(text);
        entry = list;
    } else {
        entry = Value::text(text);
    }
}

void XmlReader::processEndElement()
{
    if (m_stack.empty()) {
        qDebug("processEndElement: empty stack.");
        return;
    }
    Node* top = m_stack.back().node;
    m_stack.pop_back();

    // Attributes, children or any other entry keep the element a dictionary.
    for (auto it = top->entries.cbegin(); it != top->entries.cend(); ++it) {
        if (!isReservedNodeKey(it.key()))
            return;
    }
    if (m_stack.empty()) {
        qDebug("processEndElement: empty stack..");
        return;
    }
    Node* parent = m_stack.back().node;

    // The element's name in its parent. A "__name" entry wins, as it does for getNameForNode;
    // otherwise it is the entry that holds the element, the last one of a list.
    QString name;
    const auto named = top->entries.constFind(g_XMLDictionaryNodeNameKey);
    if (named != top->entries.cend()) {
        name = named->kind == Value::Text ? named->string : QString();
    } else {
        for (auto it = parent->entries.cbegin(); it != parent->entries.cend() && name.isEmpty();
             ++it) {
            if (it->kind == Value::Element && it->node.get() == top)
                name = it.key();
            for (const Value& item : it->items) {
                if (item.kind == Value::Element && item.node.get() == top)
                    name = it.key();
            }
        }
    }
    if (name.isEmpty())
        return;

    QString text;
    const auto textEntry = top->entries.constFind(g_XMLDictionaryTextKey);
    if (textEntry != top->entries.cend()) {
        if (textEntry->kind == Value::Text) {
            text = textEntry->string;
        } else if (textEntry->kind == Value::List) {
            QStringList runs;
            for (const Value& item : textEntry->items)
                runs << (item.kind == Value::Text ? item.string : QString());
            text = runs.join(QLatin1Char('\n'));
        }
    }

    // top may be released below; nothing reads it afterwards.
    auto entry = parent->entries.find(name);
    if (text.isEmpty()) {
        if (entry != parent->entries.end() && entry->kind == Value::List) {
            if (!entry->items.isEmpty())
                entry->items.removeLast();
        } else {
            parent->entries.remove(name);
        }
    } else if (entry != parent->entries.end() && entry->kind == Value::List) {
        if (!entry->items.isEmpty())
            entry->items.last() = Value::text(text);
    } else {
        parent->entries.insert(name, Value::text(text));
    }
}

namespace {

template<typename Node, typename Value>
QVariant variantOf(const Value& value);

template<typename Node, typename Value>
QVariantHash hashOf(const Node& node)
{
    QVariantHash hash;
    for (auto it = node.entries.cbegin(); it != node.entries.cend(); ++it)
        hash.insert(it.key(), variantOf<Node, Value>(it.value()));
    return hash;
}

template<typename Node, typename Value>
QVariant variantOf(const Value& value)
{
    switch (value.kind) {
    case Value::Element:
        return hashOf<Node, Value>(*value.node);
    case Value::List: {
        QVariantList list;
        for (const Value& item : value.items)
            list.append(variantOf<Node, Value>(item));
        return list;
    }
    case Value::Text:
        break;
    }
    return QVariant(value.string);
}

} // namespace

bool XmlReader::finishRead(bool hasError)
{
    if (m_root)
        m_result = hashOf<Node, Value>(*m_root);
    resetTree();
    emit readCompleted(hasError);
    return !hasError;
}

void XmlReader::resetTree()
{
    m_stack.clear();
    m_root.reset();
}

QString XmlReader::errorString() const
{
    if (!m_reader)
        return QString();
    return tr("Row %1, Col %2: %3 (%4)")
        .arg(QString::number(m_reader->lineNumber()), QString::number(m_reader->columnNumber()),
            m_reader->errorString(), errorTypeString());
}

QString XmlReader::errorTypeString() const
{
    if (!m_reader)
        return QString();
    switch (m_reader->error()) {
    case QXmlStreamReader::NoError:
        return QStringLiteral("No error");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("Unexpected element error");
    case QXmlStreamReader::CustomError:
        return QStringLiteral("Custom error");
    case QXmlStreamReader::NotWellFormedError:
        return QStringLiteral("Not well formed error");
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("Premature end of document error");
    }
    return QString();
}

const QVariantHash& XmlReader::getXmlDictionaryRef() const
{
    static const QVariantHash empty;
    if (m_result.userType() != QMetaType::QVariantHash)
        return empty;
    return *static_cast<const QVariantHash*>(m_result.constData());
}

QString XmlReader::getTextForNode(const QVariantHash& node) const
{
    const QVariant text = node.value(g_XMLDictionaryTextKey);
    if (text.userType() == QMetaType::QString)
        return text.toString();
    if (RVVariantUtils::isVariantArray(text))
        return text.toStringList().join(QLatin1Char('\n'));
    return QString();
}

QStringList XmlReader::getCommentsForNode(const QVariantHash& node) const
{
    const QVariant comments = node.value(g_XMLDictionaryCommentsKey);
    if (comments.userType() == QMetaType::QStringList)
        return comments.toStringList();
    return QStringList();
}

QVariantHash XmlReader::getChildNodesForNode(const QVariantHash& node) const
{
    QVariantHash children;
    for (auto it = node.cbegin(); it != node.cend(); ++it) {
        if (!it.key().startsWith(g_XMLDictionaryAttributePrefix))
            children.insert(it.key(), it.value());
    }
    return children;
}

QVariantHash XmlReader::getAttributesForNode(const QVariantHash& node) const
{
    const QVariant attributes = node.value(g_XMLDictionaryAttributesKey);
    if (attributes.userType() == QMetaType::QVariantHash
        || attributes.userType() == QMetaType::QVariantMap) {
        const QVariantHash hash = attributes.toHash();
        if (!hash.isEmpty())
            return hash;
    }
    QVariantHash result;
    for (auto it = node.cbegin(); it != node.cend(); ++it) {
        if (it.key().startsWith(g_XMLDictionaryAttributePrefix) && !isReservedNodeKey(it.key()))
            result.insert(it.key().mid(1), it.value());
    }
    return result;
}

QString XmlReader::getNameForNode(const QVariantHash& node, const QVariantHash& parent) const
{
    const auto named = node.constFind(g_XMLDictionaryNodeNameKey);
    if (named != node.cend())
        return named->userType() == QMetaType::QString ? named->toString() : QString();
    const QVariant value(node);
    for (auto it = parent.cbegin(); it != parent.cend(); ++it) {
        if (it.value() == value)
            return it.key();
        if (it.value().userType() == QMetaType::QVariantList && it.value().toList().contains(value))
            return it.key();
    }
    return QString();
}

void XmlReader::clear()
{
    resetTree();
    m_result = QVariant();
}

void XmlReader::printElementsTree() const { }
