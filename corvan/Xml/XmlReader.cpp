/*
 * Reads XML through Qt's stream reader into nested QVariantHash dictionaries. The device, bytes,
 * string and file entry points meet in one token loop, which keeps the open elements on a stack: a
 * start tag pushes, text goes to the top, and an end tag folds the top into its parent, the root
 * becoming the result. Where the source is at hand as bytes or a string, it is scanned at the
 * start-of-document token, so limits are checked before Qt reads a start tag; entity checks follow
 * at the document type token and use what that scan counted. Handlers report trouble by raising an
 * error on the stream reader, which ends the loop at its next turn. The getters at the end work on
 * the finished dictionaries.
 */
#include "XmlReader.h"

#include "CorvanLimits.h"
#include "ModuleLog.h"
#include "RVFileUtils.h"
#include "RVVariantUtils.h"
#include "XmlMarkupScan_p.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

// Written for the root element; other elements are known by the key they have in their parent.
const QString XmlReader::g_XMLDictionaryNodeNameKey = QStringLiteral("__name");
const QString XmlReader::g_XMLDictionaryTextKey = QStringLiteral("__text");
const QString XmlReader::g_XMLDictionaryCommentsKey = QStringLiteral("__comments");
// Holds just the attributes whose own names begin with "__"; others sit in the node itself. An
// element written <a x="1" __y="2"/> below the root becomes {x: "1", __attributes: {__y: "2"}}.
const QString XmlReader::g_XMLDictionaryAttributesKey = QStringLiteral("__attributes");
// Child elements whose names begin with "__" go in a dictionary under this key, so that an element
// called __text cannot be mixed up with the node's text.
const QString XmlReader::g_XMLDictionaryReservedChildrenKey = QStringLiteral("__children");
const QString XmlReader::g_XMLDictionaryReservedPrefix = QStringLiteral("__");
const QString XmlReader::g_XMLDictionaryAttributePrefix = QStringLiteral("_");

// An element whose end tag has not been read yet: the key it will get in its parent, and its
// attributes, text and finished children so far.
struct XmlReader::OpenElement
{
    QString name;
    QVariantHash node;
};

namespace {

// The reader's own log: its debug messages reach whoever gives it a destination, never Qt's
// debug output.
const ModuleLog kLog(QStringLiteral("XmlReader"));

constexpr std::size_t kMaxDepth = CorvanLimits::kXmlMaxDepth;
// Past this, an expansion counts as unbounded (and sums cannot overflow).
constexpr qint64 kExpansionCap = qint64(1) << 40;

// The attribute and reserved-children keys are left out on purpose of the result: an element that
// has either must stay a dictionary, and keepsDictionary() decides that through this test.
bool isReservedNodeKey(const QString& key)
{
    return key == XmlReader::g_XMLDictionaryCommentsKey || key == XmlReader::g_XMLDictionaryTextKey
        || key == XmlReader::g_XMLDictionaryNodeNameKey;
}

// Adds value under key: a first value as it is, a second one makes the entry a list. The list
// is changed in place, so a run of repeated names costs no copy.
void addEntry(QVariantHash& node, const QString& key, const QVariant& value)
{
    const auto it = node.find(key);
    if (it == node.end()) {
        node.insert(key, value);
        return;
    }
    // Three values "a", "b", "c" under one key give "a", then ["a", "b"], then ["a", "b", "c"].
    // The cast is valid because the type has just been checked, and the non-const data() detaches
    // a shared list before it is changed.
    QVariant& entry = it.value();
    if (entry.userType() == QMetaType::QVariantList)
        static_cast<QVariantList*>(entry.data())->append(value);
    else if (!entry.isNull())
        entry = QVariantList {entry, value};
    else
        entry = value;
}

// Where the child element of that name goes in node: the node itself, or, for a name in the
// reserved prefix, the node's dictionary of such children (made when create is set; null when
// it is not there).
QVariantHash* childEntries(QVariantHash& node, const QString& name, bool create)
{
    if (!name.startsWith(XmlReader::g_XMLDictionaryReservedPrefix))
        return &node;
    auto it = node.find(XmlReader::g_XMLDictionaryReservedChildrenKey);
    if (it == node.end()) {
        if (!create)
            return nullptr;
        it = node.insert(XmlReader::g_XMLDictionaryReservedChildrenKey, QVariantHash());
    }
    // The cast relies on this key holding a QVariantHash. That stays true because attributes and
    // elements with such a name are put in dictionaries of their own, never in the node directly.
    // The pointer leads into node, so use it before node changes again.
    return static_cast<QVariantHash*>(it->data());
}

void addChild(QVariantHash& node, const QString& name, const QVariant& value)
{
    // With create set, childEntries() does not return null.
    addEntry(*childEntries(node, name, true), name, value);
}

// A copy of exactly the referenced characters: the stream reader's own buffers are larger, and
// a value sharing one would keep all of it.
QString compactCopy(const QStringRef& text)
{
    return QString(text.unicode(), text.size());
}

// The length of an entity's value with the entities it refers to expanded in turn; a reference
// to an undeclared name counts as written.
qint64 expandedLength(const QString& name, const QHash<QString, QString>& values,
    QHash<QString, qint64>& lengths, QSet<QString>& open)
{
    // Lengths are remembered by name, so an entity reached along many paths is worked out once;
    // without this, entities that refer to one another in layers would take exponential time.
    const auto known = lengths.constFind(name);
    if (known != lengths.cend())
        return *known;
    if (open.contains(name))
        return kExpansionCap; // the stream reader refuses recursion itself
    open.insert(name);
    const QString value = values.value(name);
    // Sums literal stretches and references from left to right. With a = "xy" and b = "&a;&a;z", b
    // counts 2 + 2 + 1 = 5.
    qint64 length = 0;
    int position = 0;
    while (position < value.size() && length < kExpansionCap) {
        const int amp = value.indexOf(QLatin1Char('&'), position);
        const int end = amp < 0 ? -1 : value.indexOf(QLatin1Char(';'), amp);
        if (amp < 0 || end < 0) {
            length += value.size() - position;
            break;
        }
        length += amp - position;
        // For "&lt;", amp is 0 and end is 3, so inner is "lt"; unless the document declares that
        // name, the reference counts 3 - 0 + 1 = 4 characters.
        const QString inner = value.mid(amp + 1, end - amp - 1);
        if (values.contains(inner))
            length += expandedLength(inner, values, lengths, open);
        else
            length += end - amp + 1;
        position = end + 1;
    }
    // The name is open only while its own value is being walked. Left in the set, it would make a
    // later lookup look like recursion.
    open.remove(name);
    length = qMin(length, kExpansionCap);
    lengths.insert(name, length);
    return length;
}

// Attributes, children or any other entry keep an element a dictionary.
bool keepsDictionary(const QVariantHash& node)
{
    // The root's name and an element's text do not count here, so <b>x</b> can be reduced to the
    // plain string "x".
    for (auto it = node.cbegin(); it != node.cend(); ++it) {
        if (!isReservedNodeKey(it.key()))
            return true;
    }
    return false;
}

} // namespace

XmlReader::XmlReader(QObject* parent) : QObject(parent) { }

XmlReader::~XmlReader()
{
    // QXmlStreamReader is no QObject and has no parent to delete it; the data buffer has this
    // object as its parent and goes with it.
    delete m_reader;
}

void XmlReader::makeXmlReader()
{
    // One stream reader serves successive reads and outlives them, so that errorString() can still
    // ask it for the position and message.
    if (!m_reader)
        m_reader = new QXmlStreamReader();
}

bool XmlReader::readWithDevice(QIODevice* device)
{
    // No source pointer is set for a device, so scanSource() returns at once and the reference
    // count stays at -1, which makes both entity checks return too. The device stays the caller's.
    makeXmlReader();
    m_reader->setDevice(device);
    return readWithReader(m_reader);
}

bool XmlReader::readWithData(const QByteArray& data)
{
    // Through a device the stream reader decodes a few kilobytes at a time; data added whole
    // would be decoded whole first.
    makeXmlReader();
    // Detaches the stream reader from the former read's device and state before the buffer it may
    // still point to is changed.
    m_reader->clear();
    if (!m_dataDevice)
        m_dataDevice = new QBuffer(this);
    // QBuffer ignores setData() while it is open, so it has to be closed first.
    m_dataDevice->close();
    m_dataDevice->setData(data);
    m_dataDevice->open(QIODevice::ReadOnly);
    m_reader->setDevice(m_dataDevice);
    m_sourceSize = data.size();
    // Borrowed from the caller for the length of the read and reset right after it. A pointer left
    // behind would dangle, and a later read from a device would be scanned against the wrong
    // bytes.
    m_sourceData = &data;
    const bool read = readWithReader(m_reader);
    m_sourceData = nullptr;
    // The stream reader keeps its error texts; the data is not needed any more.
    m_dataDevice->close();
    m_dataDevice->setData(QByteArray());
    return read;
}

bool XmlReader::readWithString(const QString& text)
{
    makeXmlReader();
    m_reader->clear();
    m_reader->addData(text);
    // Counts UTF-16 units here but bytes in readWithData(); the expansion budget grows with
    // whichever was given.
    m_sourceSize = text.size();
    m_sourceText = &text;
    const bool read = readWithReader(m_reader);
    m_sourceText = nullptr;
    return read;
}

bool XmlReader::readWithFile(const QString& path)
{
    // Bytes as they are: the stream reader decodes them and handles line ends itself (a text
    // mode read would drop every 0x0D byte, in UTF-16 text too).
    QByteArray* data = nullptr;
    // Both pointers are owned here once the call returns, and are deleted on either path.
    CorvanConstants::QError* error = nullptr;
    if (!RVFileUtils::readDataFromPath(path, &data, QIODevice::NotOpen, &error)) {
        makeXmlReader();
        // Puts the file error where errorString() looks for it. The token loop is not reached, so
        // readCompleted() is not emitted and the former result stays.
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
        // A good document leaves the loop at its EndDocument token below, so coming here at the
        // end of input means the read failed. This is also where errors raised by the handlers are
        // noticed.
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
        // Blank runs, such as the indentation between tags, are dropped whole; a run with other
        // characters keeps its spaces as they are.
        case QXmlStreamReader::Characters:
            // CDATA sections arrive here as well.
            if (!reader->isWhitespace())
                processText(compactCopy(reader->text()));
            break;
        case QXmlStreamReader::StartDocument:
            // Known at this token only, which comes before any element is read.
            m_declaredEncoding = reader->documentEncoding().toString();
            scanSource(reader);
            break;
        case QXmlStreamReader::DTD:
            if (m_refusesDocumentType) {
                reader->raiseError(tr("Document type declarations are not accepted"));
            } else {
                // The order matters for the message: raising a second error would replace the text
                // of the first, hence the test in between.
                checkEntityExpansions(reader);
                if (!reader->hasError())
                    checkEntityAttributes(reader);
            }
            break;
        default:
            break;
        }
    }
}

void XmlReader::scanSource(QXmlStreamReader* reader)
{
    // The standalone flag must be set before scanning, because it decides whether declarations
    // after a reference to an external parameter entity count.
    XmlMarkupScan scan;
    scan.setStandalone(reader->isStandaloneDocument());
    if (m_sourceText) {
        scan.scanString(*m_sourceText);
    } else if (!m_sourceData) {
        return;
    } else {
        switch (scan.scanBytes(*m_sourceData, m_declaredEncoding)) {
        case XmlMarkupScan::BytesScan::Scanned:
            break;
        case XmlMarkupScan::BytesScan::UnknownEncoding:
            // No error is raised here, since the stream reader refuses the encoding itself; the
            // reference count stays at -1.
            return;
        case XmlMarkupScan::BytesScan::EncodingMismatch:
            reader->raiseError(tr("The document's bytes do not match the encoding it declares, %1")
                                   .arg(m_declaredEncoding));
            return;
        }
    }
    // Kept for checkEntityAttributes(): elements inside an entity's text get the same declared
    // defaults as those written in the document.
    m_attributeDefaults = scan.defaults();
    switch (scan.excess()) {
    case XmlMarkupScan::Excess::None:
        m_referenceCount = scan.references();
        break;
    case XmlMarkupScan::Excess::Attributes:
        reader->raiseError(tr("An element on line %1 has more than %2 attributes")
                               .arg(scan.excessLine())
                               .arg(CorvanLimits::kXmlMaxAttributes));
        break;
    case XmlMarkupScan::Excess::NamespaceDeclarations:
        reader->raiseError(tr("An element on line %1 declares more than %2 namespaces")
                               .arg(scan.excessLine())
                               .arg(CorvanLimits::kXmlMaxNamespaceDeclarations));
        break;
    case XmlMarkupScan::Excess::AttributeDeclarations:
        reader->raiseError(tr("The document type declares more than %1 attributes (line %2)")
                               .arg(CorvanLimits::kXmlMaxAttributeDeclarations)
                               .arg(scan.excessLine()));
        break;
    case XmlMarkupScan::Excess::Expansions:
        reader->raiseError(tr("Entity references could expand past %1 characters (line %2)")
                               .arg(scan.expansionLimit())
                               .arg(scan.excessLine()));
        break;
    }
}

void XmlReader::checkEntityAttributes(QXmlStreamReader* reader)
{
    // The stream reader reads the elements of an entity's text where the entity is referred to,
    // each whole within that text.
    if (m_referenceCount < 0)
        return;
    // A fresh scan is used for each entity, so nothing counted in one text carries over to the
    // next. The first one past a limit ends the check.
    const QXmlStreamEntityDeclarations declarations = reader->entityDeclarations();
    for (const QXmlStreamEntityDeclaration& declaration : declarations) {
        XmlMarkupScan scan;
        scan.scanContent(declaration.value().toString(), m_attributeDefaults);
        if (scan.excess() != XmlMarkupScan::Excess::None) {
            const QString name = declaration.name().toString();
            reader->raiseError(scan.excess() == XmlMarkupScan::Excess::NamespaceDeclarations
                    ? tr("An element in entity %1 declares more than %2 namespaces")
                          .arg(name)
                          .arg(CorvanLimits::kXmlMaxNamespaceDeclarations)
                    : tr("An element in entity %1 has more than %2 attributes")
                          .arg(name)
                          .arg(CorvanLimits::kXmlMaxAttributes));
            return;
        }
    }
}

void XmlReader::checkEntityExpansions(QXmlStreamReader* reader)
{
    const QXmlStreamEntityDeclarations declarations = reader->entityDeclarations();
    // The scan's count of '&' characters, an upper bound on the references written in the source.
    // It is -1 when no scan was completed, and then there is nothing to judge by.
    const qint64 references = m_referenceCount;
    if (references <= 0 || declarations.isEmpty())
        return;
    QHash<QString, QString> values;
    for (const QXmlStreamEntityDeclaration& declaration : declarations)
        values.insert(declaration.name().toString(), declaration.value().toString());
    QHash<QString, qint64> lengths;
    QSet<QString> open;
    qint64 longest = 0;
    // The check assumes the worst case, that each '&' refers to the entity with the longest
    // expansion, so it can refuse a document whose real expansion would be smaller.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        longest = qMax(longest, expandedLength(it.key(), values, lengths, open));
    const qint64 budget
        = CorvanLimits::kXmlExpansionFloor + CorvanLimits::kXmlExpansionPerCharacter * m_sourceSize;
    // Dividing instead of multiplying keeps the comparison from overflowing, and longest > 0 keeps
    // it from dividing by zero. If the budget were 1000 and the longest expansion 300, the
    // quotient 3 would let three references pass and refuse a fourth, which could reach 1200.
    if (longest > 0 && references > budget / longest)
        reader->raiseError(tr("Entity references could expand past %1 characters").arg(budget));
}

QString XmlReader::internedName(const QStringRef& name)
{
    // The set's copy and the returned string share their characters, so a name repeated over
    // thousands of elements is stored once in the finished dictionaries.
    const QString text = name.toString();
    const auto found = m_names.constFind(text);
    if (found != m_names.cend())
        return *found;
    m_names.insert(text);
    return text;
}

void XmlReader::processStartElement(QXmlStreamReader* reader)
{
    // m_rootSeen stays set after the root has closed. An empty stack therefore means "before the
    // root" or "after the root" depending on this flag.
    const bool isRoot = !m_rootSeen;
    if (!isRoot && m_stack.empty())
        return; // the stream reader reports a second root as an error first
    // The stack does not hold the new element yet. With a limit of 3, three nested elements would
    // be accepted and the fourth refused.
    if (m_stack.size() >= kMaxDepth) {
        reader->raiseError(tr("Elements nested deeper than %1 levels").arg(kMaxDepth));
        return;
    }

    OpenElement element;
    // This is the local name: <p:a> is stored as "a". Attribute names are taken the same way, and
    // of two that share a local name the later one stays.
    element.name = internedName(reader->name());
    if (isRoot)
        element.node.insert(g_XMLDictionaryNodeNameKey, element.name);
    const QXmlStreamAttributes attributes = reader->attributes();
    QVariantHash reserved;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString name = internedName(attribute.name());
        // A name in the reserved prefix would overwrite the reader's own entries: such
        // attributes are kept aside in the node's attribute dictionary.
        if (name.startsWith(g_XMLDictionaryReservedPrefix))
            reserved.insert(name, compactCopy(attribute.value()));
        else
            element.node.insert(name, compactCopy(attribute.value()));
    }
    // Stored only when there is something in it, because the mere presence of this key would keep
    // a text-only element from becoming a plain string.
    if (!reserved.isEmpty())
        element.node.insert(g_XMLDictionaryAttributesKey, reserved);
    m_rootSeen = true;
    m_stack.push_back(std::move(element));
}

void XmlReader::processText(const QString& text)
{
    if (text.isEmpty() || m_stack.empty())
        return;
    // Text on either side of a child arrives as separate runs: <a>x<b>1</b>y</a> leaves ["x", "y"]
    // under the text key.
    addEntry(m_stack.back().node, g_XMLDictionaryTextKey, text);
}

void XmlReader::processEndElement()
{
    if (m_stack.empty()) {
        MODULE_LOG(kLog, Debug, QStringLiteral("processEndElement: empty stack."));
        return;
    }
    // Taken off before it is folded, so from here on the back of the stack is the parent, and an
    // empty stack means that the root has just closed.
    OpenElement top = std::move(m_stack.back());
    m_stack.pop_back();

    // In <a><b>x</b></a>, b holds text alone and is stored as a.b = "x", while a has the entry "b"
    // and stays a dictionary, giving {__name: "a", b: "x"}.
    if (keepsDictionary(top.node)) {
        if (m_stack.empty())
            m_result = top.node;
        else
            addChild(m_stack.back().node, top.name, top.node);
        return;
    }
    if (m_stack.empty()) {
        MODULE_LOG(kLog, Debug, QStringLiteral("processEndElement: empty stack.."));
        // A root with text alone, or nothing, is still stored as a dictionary, since
        // getXmlDictionaryRef() accepts no other type.
        m_result = top.node;
        return;
    }

    QVariantHash& parent = m_stack.back().node;
    const QString text = getTextForNode(top.node);
    if (!text.isEmpty()) {
        addChild(parent, top.name, text);
        return;
    }
    // An element without content is dropped; one that repeats a name still turns that
    // name's entry into a list.
    QVariantHash* entries = childEntries(parent, top.name, false);
    if (!entries)
        return;
    const auto entry = entries->find(top.name);
    if (entry != entries->end() && entry->userType() != QMetaType::QVariantList
        && !entry->isNull())
        *entry = QVariantList {*entry};
}

bool XmlReader::finishRead(bool hasError)
{
    // Elements still open go into their parents as they stand.
    while (!m_stack.empty()) {
        // Works from the innermost element outwards, so after an error the result holds what was
        // read up to there. Unlike at an end tag, an element with text alone goes in as a
        // dictionary.
        OpenElement top = std::move(m_stack.back());
        m_stack.pop_back();
        if (m_stack.empty())
            m_result = top.node;
        else
            addChild(m_stack.back().node, top.name, top.node);
    }
    resetTree();
    // Emitted once the result is in place and the stack is empty, so a directly connected slot can
    // read the dictionary.
    emit readCompleted(hasError);
    return !hasError;
}

void XmlReader::resetTree()
{
    // Clears working state only; the names used in the result remain, as the result holds its own
    // references to them.
    m_stack.clear();
    m_names.clear();
}

QString XmlReader::errorString() const
{
    if (!m_reader)
        return QString();
    // The four strings go into a single arg() call, which fills the places in one pass, so a "%1"
    // inside an error message is not taken for a place to fill.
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
    // Errors raised through raiseError() get this type, among them the limits, a refused document
    // type and a file that could not be read.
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
    // Gives callers a valid reference even when there is no result. Otherwise the reference leads
    // into m_result and holds until the next read or clear().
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
    // Text that came in several runs is joined with line breaks, so ["x", "y"] reads as "x\ny".
    // processEndElement() uses the same rule when it reduces an element to a string.
    if (RVVariantUtils::isVariantArray(text))
        return text.toStringList().join(QLatin1Char('\n'));
    return QString();
}

QStringList XmlReader::getCommentsForNode(const QVariantHash& node) const
{
    const QVariant comments = node.value(g_XMLDictionaryCommentsKey);
    // An entry of another type, or none, gives an empty list.
    if (comments.userType() == QMetaType::QStringList)
        return comments.toStringList();
    return QStringList();
}

QVariantHash XmlReader::getChildNodesForNode(const QVariantHash& node) const
{
    QVariantHash children;
    for (auto it = node.cbegin(); it != node.cend(); ++it) {
        // The reader's own "__" keys begin with this prefix too and are left out with it.
        // Attributes stored under their plain names are returned along with the child elements.
        if (!it.key().startsWith(g_XMLDictionaryAttributePrefix))
            children.insert(it.key(), it.value());
    }
    return children;
}

QVariantHash XmlReader::getAttributesForNode(const QVariantHash& node) const
{
    // A filled attribute dictionary is returned alone, with its names unchanged. Failing that, the
    // node's "_" keys are gathered and lose that one character, so "_id" comes back as "id".
    const QVariant attributes = node.value(g_XMLDictionaryAttributesKey);
    if (attributes.userType() == QMetaType::QVariantHash
        || attributes.userType() == QMetaType::QVariantMap) {
        const QVariantHash hash = attributes.toHash();
        if (!hash.isEmpty())
            return hash;
    }
    QVariantHash result;
    for (auto it = node.cbegin(); it != node.cend(); ++it) {
        if (it.key().startsWith(g_XMLDictionaryAttributePrefix) && !isReservedNodeKey(it.key())
            && it.key() != g_XMLDictionaryReservedChildrenKey)
            result.insert(it.key().mid(1), it.value());
    }
    return result;
}

QString XmlReader::getNameForNode(const QVariantHash& node, const QVariantHash& parent) const
{
    // A node that carries its own name, as the root does, needs no parent.
    const auto named = node.constFind(g_XMLDictionaryNodeNameKey);
    if (named != node.cend())
        return named->userType() == QMetaType::QString ? named->toString() : QString();
    const QVariant value(node);
    // Other nodes are found by comparing values, directly or within a list of repeated names. Two
    // equal nodes under different keys cannot be told apart, and the first match in hash order
    // decides.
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
    // The source pointers and size are left alone: readWithData() and readWithString() set them
    // before the token loop starts, and the loop calls this first.
    resetTree();
    m_declaredEncoding.clear();
    m_attributeDefaults.clear();
    // Stands for "not scanned", as opposed to 0, a scanned document without any '&'.
    m_referenceCount = -1;
    m_rootSeen = false;
    m_result = QVariant();
}

void XmlReader::printElementsTree() const { }
