#include "XmlMarkupScan_p.h"

#include "CorvanLimits.h"

#include <QTextCodec>

#include <functional>
#include <memory>

namespace {

// Bytes decoded at a time.
constexpr int kChunkBytes = 64 * 1024;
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

} // namespace

void XmlMarkupScan::scanString(const QString& text)
{
    QTextCodec* codec = detectedCodec(text.left(4).toUtf8());
    if (codec->mibEnum() == kUtf8Mib)
        scanText(text);
    else
        scanDecoded(codec, text.toUtf8());
}

bool XmlMarkupScan::scanBytes(const QByteArray& data, const QString& declaredEncoding)
{
    QTextCodec* codec = declaredEncoding.isEmpty()
        ? detectedCodec(data.left(4))
        : QTextCodec::codecForName(declaredEncoding.toLatin1());
    if (!codec)
        return false;
    scanDecoded(codec, data);
    return true;
}

void XmlMarkupScan::scanContent(const QString& text)
{
    scanText(text);
}

void XmlMarkupScan::scanText(const QString& text)
{
    tally(text);
    if (mayExceed())
        feed(text.constData(), text.size());
}

void XmlMarkupScan::scanDecoded(QTextCodec* codec, const QByteArray& data)
{
    const auto decodedParts = [codec, &data](const std::function<bool(const QString&)>& take) {
        const std::unique_ptr<QTextDecoder> decoder(codec->makeDecoder());
        const int size = data.size();
        for (int offset = 0; offset < size; offset += kChunkBytes) {
            if (!take(decoder->toUnicode(
                    data.constData() + offset, qMin(kChunkBytes, size - offset))))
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
}

bool XmlMarkupScan::mayExceed() const
{
    // Every attribute of a start tag has its '='; every attribute declared has its '#' or its
    // quoted default value.
    return m_equalSigns > CorvanLimits::kXmlMaxAttributes
        || m_declarationMarks > CorvanLimits::kXmlMaxAttributeDeclarations;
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
    }
    return m_excess == Excess::None;
}

void XmlMarkupScan::countAttribute()
{
    if (++m_attributes > CorvanLimits::kXmlMaxAttributes)
        m_excess = Excess::Attributes;
}

void XmlMarkupScan::countDeclaration()
{
    if (++m_declarations > CorvanLimits::kXmlMaxAttributeDeclarations)
        m_excess = Excess::AttributeDeclarations;
}

void XmlMarkupScan::quote(ushort mark)
{
    m_quote = mark;
    m_afterQuote = m_state;
    m_state = State::Quoted;
}

bool XmlMarkupScan::step(QChar c)
{
    const ushort u = c.unicode();
    switch (m_state) {
    case State::Content:
        if (u == '<') {
            m_state = State::Markup;
            m_markupLine = m_line;
        }
        return true;
    case State::Markup:
        if (u == '!') {
            m_state = State::Bang;
            m_pending.clear();
        } else if (u == '?') {
            m_state = State::ProcessingInstruction;
            m_question = false;
        } else if (m_inDocumentType) {
            m_state = State::DocumentType;
            return false;
        } else if (u == '/') {
            m_state = State::EndTag;
        } else {
            // Whatever follows, the stream reader reads a start tag here or fails.
            m_state = State::StartTag;
            m_attributes = 0;
            return false;
        }
        return true;
    case State::Bang:
        return bang(c);
    case State::Comment:
        if (u == '>' && m_dashes >= 2)
            m_state = outside();
        m_dashes = u == '-' ? m_dashes + 1 : 0;
        return true;
    case State::CData:
        if (u == '>' && m_brackets >= 2)
            m_state = State::Content;
        m_brackets = u == ']' ? m_brackets + 1 : 0;
        return true;
    case State::ProcessingInstruction:
        if (u == '>' && m_question)
            m_state = outside();
        m_question = u == '?';
        return true;
    case State::EndTag:
        if (u == '>')
            m_state = State::Content;
        return true;
    case State::StartTag:
        if (u == '"' || u == '\'') {
            m_quote = u;
            m_state = State::StartTagValue;
        } else if (u == '=') {
            countAttribute();
        } else if (u == '>') {
            m_state = State::Content;
        }
        return true;
    case State::StartTagValue:
        if (u == m_quote) {
            m_state = State::StartTag;
        } else if (u == '<') {
            // A value holds none: the stream reader fails here.
            m_state = State::Markup;
            m_markupLine = m_line;
        }
        return true;
    case State::DocumentType:
        if (u == '"' || u == '\'') {
            quote(u);
        } else if (u == '[') {
            m_inSubset = true;
        } else if (u == ']') {
            m_inSubset = false;
        } else if (u == '<') {
            m_state = State::Markup;
            m_markupLine = m_line;
        } else if (u == '>' && !m_inSubset) {
            m_inDocumentType = false;
            m_state = State::Content;
        }
        return true;
    case State::Quoted:
        if (u == m_quote)
            m_state = m_afterQuote;
        return true;
    case State::AttributeList:
        // Each attribute declared ends in "#REQUIRED", "#IMPLIED" or a default value (after
        // "#FIXED" or alone).
        if (m_afterHash) {
            m_afterHash = false;
            m_fixed = u == 'F';
        } else if (u == '#') {
            countDeclaration();
            m_afterHash = true;
        } else if (u == '"' || u == '\'') {
            if (!m_fixed)
                countDeclaration();
            m_fixed = false;
            quote(u);
        } else if (u == '>') {
            m_state = State::DocumentType;
        }
        return true;
    }
    return true;
}

bool XmlMarkupScan::bang(QChar c)
{
    // After "<!" in the text: a comment, a CDATA section or the document type declaration; in
    // the document type declaration: a comment, an attribute-list declaration, or another
    // declaration, read as the document type declaration is.
    static const QString kComment = QStringLiteral("--");
    static const QString kCData = QStringLiteral("[CDATA[");
    static const QString kDocumentType = QStringLiteral("DOCTYPE");
    static const QString kAttributeList = QStringLiteral("ATTLIST");
    m_pending += c;
    const bool inText = !m_inDocumentType;
    if (m_pending == kComment) {
        m_state = State::Comment;
        m_dashes = 0;
    } else if (inText && m_pending == kCData) {
        m_state = State::CData;
        m_brackets = 0;
    } else if (inText && m_pending == kDocumentType) {
        m_state = State::DocumentType;
        m_inDocumentType = true;
        m_inSubset = false;
    } else if (!inText && m_pending == kAttributeList) {
        m_state = State::AttributeList;
        m_afterHash = false;
        m_fixed = false;
    } else if (!kComment.startsWith(m_pending)
        && !(inText && (kCData.startsWith(m_pending) || kDocumentType.startsWith(m_pending)))
        && !(!inText && kAttributeList.startsWith(m_pending))) {
        m_state = outside();
        return false;
    }
    return true;
}
