#include "XmlMarkupScan_p.h"

#include "CorvanLimits.h"

#include <QTextCodec>

#include <functional>
#include <memory>

namespace {

// Bytes decoded at a time.
constexpr int kChunkBytes = 64 * 1024;
// Bytes decoded at a time while the XML declaration is compared in two encodings.
constexpr int kDeclarationChunkBytes = 256;
constexpr int kUtf8Mib = 106;

// The encoding in which the stream reader reads bytes that declare none, from their first four:
// UTF-32 or UTF-16 by a byte order mark, or by a '<' written in either without one; else UTF-8.
QTextCodec* detectedCodec(const QByteArray& start)
{
    int mib = kUtf8Mib;
    if (start.size() >= 4) {
        const uchar b0 = uchar(start.at(0));
        const uchar b1 = uchar(start.at(1));
        const uchar b2 = uchar(start.at(2));
        const uchar b3 = uchar(start.at(3));
        if ((b0 == 0 && b1 == 0 && b2 == 0xFE && b3 == 0xFF)
            || (b0 == 0xFF && b1 == 0xFE && b2 == 0 && b3 == 0))
            mib = 1017; // UTF-32
        else if (b0 == '<' && b1 == 0 && b2 == 0 && b3 == 0)
            mib = 1019; // UTF-32LE
        else if (b0 == 0 && b1 == 0 && b2 == 0 && b3 == '<')
            mib = 1018; // UTF-32BE
        else if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE))
            mib = 1015; // UTF-16
        else if (b0 == '<' && b1 == 0)
            mib = 1014; // UTF-16LE
        else if (b0 == 0 && b1 == '<')
            mib = 1013; // UTF-16BE
    }
    return QTextCodec::codecForMib(mib);
}

// The text of the XML declaration that begins the bytes, decoded as the stream reader decodes it
// before it knows the declared encoding (a byte order mark left out): to its first '>'.
QString xmlDeclaration(QTextCodec* codec, const QByteArray& data)
{
    const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
    QString text;
    for (int offset = 0; offset < data.size(); offset += kDeclarationChunkBytes) {
        const int searched = text.size();
        text += decoder->toUnicode(
            data.constData() + offset, qMin(kDeclarationChunkBytes, data.size() - offset));
        const int end = text.indexOf(QLatin1Char('>'), searched);
        if (end >= 0)
            return text.left(end + 1);
    }
    return text;
}

// Whether the bytes of the XML declaration read the same in both encodings (a byte order mark
// aside): a document in UTF-16 or UTF-32 that declares the same in other words.
bool declarationReadsAlike(QTextCodec* shown, QTextCodec* declared, const QByteArray& data)
{
    const auto withoutMark = [](const QString& text) {
        return text.startsWith(QChar(QChar::ByteOrderMark)) ? text.mid(1) : text;
    };
    const QString declaration = withoutMark(xmlDeclaration(shown, data));
    const QString asDeclared = withoutMark(xmlDeclaration(declared, data));
    return !declaration.isEmpty() && asDeclared == declaration;
}

bool isBlank(ushort u)
{
    return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}

bool isQuote(ushort u)
{
    return u == '"' || u == '\'';
}

// Namespace declarations declared with a default: the stream reader makes them declarations of
// the element, never attributes.
bool declaresNamespace(const QString& attribute)
{
    return attribute == QLatin1String("xmlns") || attribute.startsWith(QLatin1String("xmlns:"));
}

// The value of an ASCII digit in that base (10 or 16), or -1.
int digitValue(ushort u, int base)
{
    if (u >= '0' && u <= '9')
        return u - '0';
    if (base == 16 && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (base == 16 && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// An entity's literal as its declaration makes it: character references decoded, every other
// reference as written. A reference that is no character is left as written (the stream reader
// refuses it).
QString decodedCharacterReferences(const QString& literal)
{
    constexpr uint kPastLastCharacter = 0x110000;
    QString text;
    const int size = literal.size();
    for (int i = 0; i < size;) {
        if (literal.at(i) == QLatin1Char('&') && i + 1 < size
            && literal.at(i + 1) == QLatin1Char('#')) {
            int j = i + 2;
            const int base = j < size && literal.at(j) == QLatin1Char('x') ? 16 : 10;
            if (base == 16)
                ++j;
            const int digits = j;
            uint code = 0;
            for (int value; j < size && (value = digitValue(literal.at(j).unicode(), base)) >= 0;
                 ++j)
                code = qMin(code * uint(base) + uint(value), kPastLastCharacter);
            if (j > digits && j < size && literal.at(j) == QLatin1Char(';') && code > 0
                && code < kPastLastCharacter) {
                text += QString::fromUcs4(&code, 1);
                i = j + 1;
                continue;
            }
        }
        text += literal.at(i);
        ++i;
    }
    return text;
}

} // namespace

void XmlMarkupScan::scanString(const QString& text)
{
    QTextCodec* codec = detectedCodec(text.left(4).toUtf8());
    if (codec->mibEnum() == kUtf8Mib)
        scanText(text);
    else
        scanDecoded(codec, text.toUtf8(), QString());
}

XmlMarkupScan::BytesScan XmlMarkupScan::scanBytes(
    const QByteArray& data, const QString& declaredEncoding)
{
    QTextCodec* shown = detectedCodec(data.left(4));
    QTextCodec* codec = declaredEncoding.isEmpty()
        ? shown
        : QTextCodec::codecForName(declaredEncoding.toLatin1());
    if (!codec)
        return BytesScan::UnknownEncoding;
    if (codec->mibEnum() == shown->mibEnum()) {
        scanDecoded(codec, data, QString());
    } else if (shown->mibEnum() == kUtf8Mib) {
        // The stream reader decodes the bytes again, from the first, in the declared encoding,
        // and reads on after as many characters as it read of the declaration.
        scanDecoded(codec, data, xmlDeclaration(shown, data));
    } else if (declarationReadsAlike(shown, codec, data)) {
        scanDecoded(codec, data, QString());
    } else {
        // The stream reader reads on in the encoding the first bytes show, up to a point of its
        // own, and then in the declared one.
        return BytesScan::EncodingMismatch;
    }
    return BytesScan::Scanned;
}

void XmlMarkupScan::scanContent(const QString& text, const Defaults& defaults)
{
    m_defaults = defaults;
    scanText(text);
}

void XmlMarkupScan::scanText(const QString& text)
{
    m_expansionLimit = CorvanLimits::kXmlExpansionFloor
        + CorvanLimits::kXmlExpansionPerCharacter * qint64(text.size());
    tally(text);
    if (mayExceed())
        feed(text.constData(), text.size());
}

void XmlMarkupScan::scanDecoded(QTextCodec* codec, const QByteArray& data, const QString& start)
{
    m_expansionLimit
        = CorvanLimits::kXmlExpansionFloor + CorvanLimits::kXmlExpansionPerCharacter * data.size();
    const auto decodedParts
        = [codec, &data, &start](const std::function<bool(const QString&)>& take) {
              if (!start.isEmpty() && !take(start))
                  return;
              int skipped = start.size();
              const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
              const int size = data.size();
              for (int offset = 0; offset < size; offset += kChunkBytes) {
                  QString part = decoder->toUnicode(
                      data.constData() + offset, qMin(kChunkBytes, size - offset));
                  if (skipped > 0) {
                      const int skip = qMin(skipped, part.size());
                      part.remove(0, skip);
                      skipped -= skip;
                  }
                  if (!part.isEmpty() && !take(part))
                      return;
              }
          };
    decodedParts([this](const QString& part) {
        tally(part);
        return true;
    });
    if (mayExceed()) {
        decodedParts(
            [this](const QString& part) { return feed(part.constData(), part.size()); });
    }
}

void XmlMarkupScan::tally(const QString& text)
{
    m_references += text.count(QLatin1Char('&'));
    m_equalSigns += text.count(QLatin1Char('='));
    m_declarationMarks += text.count(QLatin1Char('#')) + text.count(QLatin1Char('"'))
        + text.count(QLatin1Char('\''));
    m_percentSigns += text.count(QLatin1Char('%'));
}

bool XmlMarkupScan::mayExceed() const
{
    // Every attribute of a start tag has its '='; every attribute declared, and so every
    // default, has its '#' or its quoted value (or a character reference, with its '#', in an
    // entity's text); a parameter entity that holds declarations has its quoted text and is
    // referred to with a '%'.
    return !m_defaults.isEmpty()
        || m_equalSigns + m_declarationMarks > CorvanLimits::kXmlMaxAttributes
        || (m_percentSigns > 0 && m_declarationMarks > 0);
}

bool XmlMarkupScan::feed(const QChar* text, qint64 size)
{
    for (qint64 i = 0; i < size && m_excess == Excess::None;) {
        const QChar c = text[i];
        if (!step(c))
            continue;
        ++i;
        // Line ends as the stream reader counts them: CR LF, CR or LF.
        if (c == QLatin1Char('\n')) {
            if (!m_afterReturn)
                ++m_line;
        } else if (c == QLatin1Char('\r')) {
            ++m_line;
        }
        m_afterReturn = c == QLatin1Char('\r');
        if (m_referenceRead)
            expandReference();
    }
    return m_excess == Excess::None;
}

void XmlMarkupScan::expandReference()
{
    // The entities being read, innermost last. An entity is summed up once read to its end, still
    // in the document type declaration, with every entity it refers to read (a reference the
    // stream reader refuses leaves its reader unsummed). Read again from between two
    // declarations, as every reference is, it would lead to the same cursor.
    struct Frame
    {
        int entity;
        int position;
        int declarationsBefore;
        qint64 expandedBefore;
        bool summable;
    };
    std::vector<Frame> frames;
    const qint64 referenceLine = m_line;
    const auto enter = [this, &frames, referenceLine] {
        m_referenceRead = false;
        const auto found = m_entityIndex.constFind(m_at.word);
        m_at.word.clear();
        if (found == m_entityIndex.cend() || m_entities[*found].expanding) {
            // Not declared (yet), or a recursion: the stream reader fails here.
            if (!frames.empty())
                frames.back().summable = false;
            return;
        }
        ParameterEntity& entity = m_entities[*found];
        if (entity.external) {
            // Not read: what it declares is unknown, so the stream reader takes no later
            // declaration of a document that may need it.
            if (!m_standalone)
                m_declarationsSkipped = true;
            return;
        }
        if (entity.summed) {
            m_markupLine = referenceLine;
            m_expanded += entity.length;
            if (m_expanded > m_expansionLimit) {
                m_excess = Excess::Expansions;
                return;
            }
            countDeclarations(entity.declarations);
            m_at = entity.after;
            return;
        }
        entity.expanding = true;
        frames.push_back({*found, 0, m_declarations, m_expanded, true});
    };

    enter();
    while (!frames.empty() && m_excess == Excess::None) {
        // A declaration read here may add to the entities: nothing refers into them across a
        // step.
        Frame& frame = frames.back();
        if (frame.position == m_entities[frame.entity].text.size()) {
            ParameterEntity& entity = m_entities[frame.entity];
            entity.expanding = false;
            const bool summable = frame.summable && m_at.inDocumentType;
            if (summable) {
                entity.summed = true;
                entity.declarations = m_declarations - frame.declarationsBefore;
                entity.length = m_expanded - frame.expandedBefore;
                entity.after = m_at;
            }
            frames.pop_back();
            if (!summable && !frames.empty())
                frames.back().summable = false;
            continue;
        }
        if (m_expanded >= m_expansionLimit) {
            m_markupLine = referenceLine;
            m_excess = Excess::Expansions;
            break;
        }
        const QChar c = m_entities[frame.entity].text.at(frame.position);
        if (step(c)) {
            ++frame.position;
            ++m_expanded;
        }
        if (m_referenceRead)
            enter();
    }
    // Read no further: whatever was under way is not summed up.
    for (const Frame& frame : frames)
        m_entities[frame.entity].expanding = false;
}

void XmlMarkupScan::countWritten(const QString& name)
{
    // The stream reader gives an element no attribute for a namespace declaration.
    if (declaresNamespace(name)) {
        if (++m_namespaces > CorvanLimits::kXmlMaxNamespaceDeclarations)
            m_excess = Excess::NamespaceDeclarations;
    } else if (++m_attributes > CorvanLimits::kXmlMaxAttributes) {
        m_excess = Excess::Attributes;
    }
}

bool XmlMarkupScan::countDeclarations(int count)
{
    if (m_declarationsSkipped)
        return false;
    m_declarations += count;
    if (m_declarations > CorvanLimits::kXmlMaxAttributeDeclarations)
        m_excess = Excess::AttributeDeclarations;
    return true;
}

void XmlMarkupScan::declareAttribute(bool withDefault)
{
    if (!countDeclarations(1))
        return;
    QSet<QString>& declared = m_declared[m_at.listElement];
    if (declared.contains(m_at.listAttribute))
        return;
    declared.insert(m_at.listAttribute);
    if (withDefault && !declaresNamespace(m_at.listAttribute))
        m_defaults[m_at.listElement].insert(m_at.listAttribute);
}

void XmlMarkupScan::quote(ushort mark)
{
    m_at.quote = mark;
    m_at.afterQuote = m_at.state;
    m_at.keepLiteral = m_at.state == State::EntityDeclaration
        && m_at.entityPart == EntityPart::Value && m_at.entityParameter;
    m_at.literal.clear();
    m_at.literalLength = 0;
    m_at.state = State::Quoted;
}

void XmlMarkupScan::beginStartTag()
{
    m_at.state = State::StartTag;
    m_attributes = 0;
    m_namespaces = 0;
    m_tagDefaults = nullptr;
    m_inTagName = true;
    m_at.word.clear();
}

void XmlMarkupScan::endStartTag()
{
    if (!m_tagDefaults)
        return;
    // The defaults the tag does not write are added, each once.
    int added = m_tagDefaults->size();
    for (const QString& name : qAsConst(m_written)) {
        if (m_tagDefaults->contains(name))
            --added;
    }
    if (m_attributes + added > CorvanLimits::kXmlMaxAttributes)
        m_excess = Excess::Attributes;
    m_tagDefaults = nullptr;
    m_written.clear();
}

bool XmlMarkupScan::startTag(QChar c)
{
    const ushort u = c.unicode();
    if (m_inTagName) {
        if (isBlank(u) || isQuote(u) || u == '/' || u == '>' || u == '=') {
            m_inTagName = false;
            const auto found = m_defaults.constFind(m_at.word);
            if (found != m_defaults.cend())
                m_tagDefaults = &*found;
            m_at.word.clear();
            m_lastWord.clear();
            m_written.clear();
            return false;
        }
        m_at.word += c;
        return true;
    }
    if (isQuote(u)) {
        m_at.quote = u;
        m_at.state = State::StartTagValue;
        m_at.word.clear();
    } else if (u == '=') {
        const QString name = m_at.word.isEmpty() ? m_lastWord : m_at.word;
        countWritten(name);
        if (m_tagDefaults)
            m_written.insert(name);
        m_at.word.clear();
        m_lastWord.clear();
    } else if (u == '>') {
        m_at.state = State::Content;
        endStartTag();
    } else if (isBlank(u)) {
        if (!m_at.word.isEmpty())
            m_lastWord = m_at.word;
        m_at.word.clear();
    } else if (u != '/') {
        m_at.word += c;
    }
    return true;
}

bool XmlMarkupScan::step(QChar c)
{
    const ushort u = c.unicode();
    switch (m_at.state) {
    case State::Content:
        if (u == '<') {
            m_at.state = State::Markup;
            m_markupLine = m_line;
        }
        return true;
    case State::Markup:
        if (u == '!') {
            m_at.state = State::Bang;
            m_at.pending.clear();
        } else if (u == '?') {
            m_at.state = State::ProcessingInstruction;
            m_at.question = false;
        } else if (m_at.inDocumentType) {
            m_at.state = State::DocumentType;
            return false;
        } else if (u == '/') {
            m_at.state = State::EndTag;
        } else {
            // Whatever follows, the stream reader reads a start tag here or fails.
            beginStartTag();
            return false;
        }
        return true;
    case State::Bang:
        return bang(c);
    case State::Comment:
        if (u == '>' && m_at.dashes >= 2)
            m_at.state = outside();
        m_at.dashes = u == '-' ? m_at.dashes + 1 : 0;
        return true;
    case State::CData:
        if (u == '>' && m_at.brackets >= 2)
            m_at.state = State::Content;
        m_at.brackets = u == ']' ? m_at.brackets + 1 : 0;
        return true;
    case State::ProcessingInstruction:
        if (u == '>' && m_at.question)
            m_at.state = outside();
        m_at.question = u == '?';
        return true;
    case State::EndTag:
        if (u == '>')
            m_at.state = State::Content;
        return true;
    case State::StartTag:
        return startTag(c);
    case State::StartTagValue:
        if (u == m_at.quote) {
            m_at.state = State::StartTag;
        } else if (u == '<') {
            // A value holds none: the stream reader fails here.
            m_at.state = State::Markup;
            m_markupLine = m_line;
        }
        return true;
    case State::DocumentType:
        if (isQuote(u)) {
            quote(u);
        } else if (u == '[') {
            m_at.inSubset = true;
        } else if (u == ']') {
            m_at.inSubset = false;
        } else if (u == '<') {
            m_at.state = State::Markup;
            m_markupLine = m_line;
        } else if (u == '%' && m_at.inSubset) {
            m_at.state = State::ParameterReference;
            m_at.word.clear();
        } else if (u == '>' && !m_at.inSubset) {
            m_at.inDocumentType = false;
            m_at.state = State::Content;
        }
        return true;
    case State::ParameterReference:
        if (u == ';') {
            m_at.state = State::DocumentType;
            m_referenceRead = !m_at.word.isEmpty();
            return true;
        }
        if (isBlank(u) || isQuote(u) || u == '<' || u == '>' || u == '%' || u == '[' || u == ']') {
            // No reference: the stream reader fails here.
            m_at.state = State::DocumentType;
            m_at.word.clear();
            return false;
        }
        m_at.word += c;
        return true;
    case State::Declaration:
        if (isQuote(u))
            quote(u);
        else if (u == '>')
            m_at.state = State::DocumentType;
        return true;
    case State::AttributeList:
    case State::EntityDeclaration:
        declarationStep(c);
        return true;
    case State::Group:
        if (u == ')')
            m_at.state = State::AttributeList;
        return true;
    case State::Quoted:
        if (u == m_at.quote) {
            m_at.state = m_at.afterQuote;
            if (m_at.state == State::AttributeList)
                attributeListToken(true);
            else if (m_at.state == State::EntityDeclaration)
                entityToken(true);
        } else {
            ++m_at.literalLength;
            if (m_at.keepLiteral)
                m_at.literal += c;
        }
        return true;
    }
    return true;
}

void XmlMarkupScan::declarationStep(QChar c)
{
    const ushort u = c.unicode();
    if (isBlank(u)) {
        endWord();
    } else if (isQuote(u)) {
        endWord();
        quote(u);
    } else if (u == '>') {
        endWord();
        if (m_at.state == State::EntityDeclaration)
            endEntityDeclaration();
        m_at.state = State::DocumentType;
    } else if (u == '(' && m_at.state == State::AttributeList) {
        endWord();
        m_at.state = State::Group;
        attributeListToken(false);
    } else {
        m_at.word += c;
    }
}

void XmlMarkupScan::endWord()
{
    if (m_at.word.isEmpty())
        return;
    if (m_at.state == State::AttributeList)
        attributeListToken(false);
    else
        entityToken(false);
    m_at.word.clear();
}

void XmlMarkupScan::attributeListToken(bool literal)
{
    // A group comes here as a token without a word.
    switch (m_at.listPart) {
    case ListPart::Element:
        if (!literal) {
            m_at.listElement = m_at.word;
            m_at.listPart = ListPart::Name;
        }
        break;
    case ListPart::Name:
        if (!literal) {
            m_at.listAttribute = m_at.word;
            m_at.listPart = ListPart::Type;
        }
        break;
    case ListPart::Type:
        m_at.listPart
            = m_at.word == QLatin1String("NOTATION") ? ListPart::Notation : ListPart::Default;
        break;
    case ListPart::Notation:
        m_at.listPart = ListPart::Default;
        break;
    case ListPart::Default:
        if (literal) {
            // An empty default gives the element nothing.
            declareAttribute(m_at.literalLength > 0);
            m_at.listPart = ListPart::Name;
        } else if (m_at.word == QLatin1String("#FIXED")) {
            m_at.listPart = ListPart::Fixed;
        } else {
            // #REQUIRED or #IMPLIED.
            declareAttribute(false);
            m_at.listPart = ListPart::Name;
        }
        break;
    case ListPart::Fixed:
        if (literal) {
            declareAttribute(m_at.literalLength > 0);
            m_at.listPart = ListPart::Name;
        }
        break;
    }
}

void XmlMarkupScan::entityToken(bool literal)
{
    switch (m_at.entityPart) {
    case EntityPart::Start:
        if (literal)
            break;
        if (m_at.word == QLatin1String("%")) {
            m_at.entityParameter = true;
            m_at.entityPart = EntityPart::Name;
        } else {
            m_at.entityName = m_at.word;
            m_at.entityPart = EntityPart::Value;
        }
        break;
    case EntityPart::Name:
        if (!literal) {
            m_at.entityName = m_at.word;
            m_at.entityPart = EntityPart::Value;
        }
        break;
    case EntityPart::Value:
        if (literal) {
            m_at.entityHasValue = true;
            m_at.entityValue = m_at.literal;
            m_at.literal.clear();
        } else {
            m_at.entityExternal = true;
        }
        m_at.entityPart = EntityPart::Rest;
        break;
    case EntityPart::Rest:
        break;
    }
}

void XmlMarkupScan::endEntityDeclaration()
{
    // The first declaration of a name is the one the stream reader keeps.
    if (!m_declarationsSkipped && m_at.entityParameter && !m_at.entityName.isEmpty()
        && (m_at.entityHasValue || m_at.entityExternal)
        && !m_entityIndex.contains(m_at.entityName)) {
        ParameterEntity entity;
        entity.external = !m_at.entityHasValue;
        if (m_at.entityHasValue)
            entity.text = decodedCharacterReferences(m_at.entityValue);
        m_entityIndex.insert(m_at.entityName, int(m_entities.size()));
        m_entities.push_back(std::move(entity));
    }
    m_at.entityValue.clear();
}

bool XmlMarkupScan::bang(QChar c)
{
    // After "<!" in the text: a comment, a CDATA section or the document type declaration; in
    // the document type declaration: a comment, an attribute-list or entity declaration, or
    // another declaration, read to its '>'.
    static const QString kComment = QStringLiteral("--");
    static const QString kCData = QStringLiteral("[CDATA[");
    static const QString kDocumentType = QStringLiteral("DOCTYPE");
    static const QString kAttributeList = QStringLiteral("ATTLIST");
    static const QString kEntity = QStringLiteral("ENTITY");
    m_at.pending += c;
    const bool inText = !m_at.inDocumentType;
    if (m_at.pending == kComment) {
        m_at.state = State::Comment;
        m_at.dashes = 0;
    } else if (inText && m_at.pending == kCData) {
        m_at.state = State::CData;
        m_at.brackets = 0;
    } else if (inText && m_at.pending == kDocumentType) {
        m_at.state = State::DocumentType;
        m_at.inDocumentType = true;
        m_at.inSubset = false;
    } else if (!inText && m_at.pending == kAttributeList) {
        m_at.state = State::AttributeList;
        m_at.listPart = ListPart::Element;
        m_at.word.clear();
    } else if (!inText && m_at.pending == kEntity) {
        m_at.state = State::EntityDeclaration;
        m_at.entityPart = EntityPart::Start;
        m_at.entityParameter = false;
        m_at.entityHasValue = false;
        m_at.entityExternal = false;
        m_at.entityName.clear();
        m_at.word.clear();
    } else if (!kComment.startsWith(m_at.pending)
        && !(inText && (kCData.startsWith(m_at.pending) || kDocumentType.startsWith(m_at.pending)))
        && !(!inText
            && (kAttributeList.startsWith(m_at.pending) || kEntity.startsWith(m_at.pending)))) {
        m_at.state = inText ? State::Content : State::Declaration;
        return false;
    }
    return true;
}
