#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

// Reads a document's text as Qt's stream reader reads its markup, one step per character, to
// find before the stream reader does what would cost it time with the square of its number: the
// attributes of one start tag (it compares each with every other before it gives the element),
// and the attributes the document type declaration declares (it compares each declaration with
// every other as it reads them, and gives an element their defaults). Quoted values, comments,
// CDATA sections and processing instructions hold no attribute; any '<' outside them opens a
// tag, so a text the stream reader reads as markup is never passed over. Counts the text's '&'
// characters as well. Internal to the library.
class XmlMarkupScan
{
public:
    // What went past its limit.
    enum class Excess {
        None,
        // A start tag's attributes: CorvanLimits::kXmlMaxAttributes.
        Attributes,
        // The attributes declared by the document type declaration:
        // CorvanLimits::kXmlMaxAttributeDeclarations.
        AttributeDeclarations,
    };

    // A whole document given as a string, read as the stream reader reads one: as its UTF-8
    // bytes, which their first bytes may make it take for UTF-16 or UTF-32 (a NUL beside the
    // first '<'), whatever the document declares.
    void scanString(const QString& text);
    // A whole document given as bytes, decoded from its first byte on in the encoding it
    // declares, or, when it declares none, in the one the stream reader takes from its first
    // bytes. False, with nothing scanned, when Qt knows no such encoding: the stream reader
    // refuses the document itself.
    bool scanBytes(const QByteArray& data, const QString& declaredEncoding);
    // Text read as an element's content: an entity's replacement text, where it is referred to.
    void scanContent(const QString& text);

    Excess excess() const { return m_excess; }
    // The line, from 1, on which the start tag or the declaration that went past its limit
    // begins.
    qint64 excessLine() const { return m_markupLine; }
    qint64 references() const { return m_references; }

private:
    enum class State {
        Content,
        // After '<'.
        Markup,
        // After "<!": which construct, from the characters that follow.
        Bang,
        Comment,
        CData,
        ProcessingInstruction,
        EndTag,
        StartTag,
        StartTagValue,
        DocumentType,
        // An attribute-list declaration of the document type declaration.
        AttributeList,
        // A quoted literal of the document type declaration, to its closing quote.
        Quoted,
    };

    // Counts what could make the text pass a limit, and reads it step by step only when it may
    // (the counts cost little, the steps a little more per character).
    void scanText(const QString& text);
    void scanDecoded(QTextCodec* codec, const QByteArray& data);
    void tally(const QString& text);
    bool mayExceed() const;
    // False once a limit is passed: the scan stops there.
    bool feed(const QChar* text, qint64 size);
    // False when the character is to be read again in the state it led to.
    bool step(QChar c);
    bool bang(QChar c);
    // Where a comment or a processing instruction returns to.
    State outside() const { return m_inDocumentType ? State::DocumentType : State::Content; }
    // Enters the quoted literal that the mark opens; its end returns to the present state.
    void quote(ushort mark);
    void countAttribute();
    void countDeclaration();

    State m_state = State::Content;
    // The characters after "<!" so far.
    QString m_pending;
    bool m_inDocumentType = false;
    bool m_inSubset = false;
    ushort m_quote = 0;
    State m_afterQuote = State::Content;
    int m_dashes = 0;
    int m_brackets = 0;
    bool m_question = false;
    // In an attribute-list declaration: after '#', and after "#F" (the value that follows is
    // the default of the attribute counted at its '#').
    bool m_afterHash = false;
    bool m_fixed = false;
    int m_attributes = 0;
    int m_declarations = 0;
    Excess m_excess = Excess::None;
    qint64 m_line = 1;
    qint64 m_markupLine = 0;
    bool m_afterReturn = false;
    qint64 m_references = 0;
    qint64 m_equalSigns = 0;
    qint64 m_declarationMarks = 0;
};
