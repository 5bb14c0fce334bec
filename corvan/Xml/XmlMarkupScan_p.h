#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class QTextCodec;

// Reads a document's text as Qt's stream reader reads its markup, one step per character, to
// find before the stream reader does what would cost it time with the square of its number: the
// attributes of one start tag (it compares each with every other before it gives the element,
// the defaults its declarations give it included), and the attributes the document type
// declaration declares (it compares each declaration with every other as it reads them). Quoted
// values, comments, CDATA sections and processing instructions hold no attribute; any '<'
// outside them opens a tag, so a text the stream reader reads as markup is never passed over.
// A parameter entity referred to in the internal subset is read where it is referred to, as the
// stream reader reads it: its text (character references decoded) joins the document's there,
// and each reference declares its attributes again. After a reference to an external parameter
// entity, which it does not read, the stream reader skips every later declaration of a document
// not declared standalone: they declare nothing, and a parameter entity declared there is read
// nowhere. A start tag's namespace declarations are no attributes; they are counted on their
// own. Counts the text's '&' characters as well.
// Internal to the library.
class XmlMarkupScan
{
public:
    // What went past its limit.
    enum class Excess {
        None,
        // A start tag's attributes, with the defaults declared for its element:
        // CorvanLimits::kXmlMaxAttributes.
        Attributes,
        // The namespace declarations a start tag writes:
        // CorvanLimits::kXmlMaxNamespaceDeclarations.
        NamespaceDeclarations,
        // The attributes declared by the document type declaration, through parameter entities
        // as well: CorvanLimits::kXmlMaxAttributeDeclarations.
        AttributeDeclarations,
        // The characters the stream reader reads through parameter entity references, each
        // reference anew: expansionLimit().
        Expansions,
    };

    // How a whole document given as bytes went.
    enum class BytesScan {
        Scanned,
        // Qt knows no such encoding: the stream reader refuses the document itself.
        UnknownEncoding,
        // Bytes in UTF-16 or UTF-32 whose XML declaration does not read the same in the encoding
        // it declares: the stream reader reads on in the first up to a point of its own, then in
        // the second.
        EncodingMismatch,
    };

    // The attributes the declarations give each element by default, by the element's name:
    // qualified names as written, as the stream reader matches them.
    using Defaults = QHash<QString, QSet<QString>>;

    // Whether the document declares itself standalone, as the stream reader read its XML
    // declaration; set before the document is scanned.
    void setStandalone(bool standalone) { m_standalone = standalone; }
    // A whole document given as a string, read as the stream reader reads one: as its UTF-8
    // bytes, which their first bytes may make it take for UTF-16 or UTF-32 (a NUL beside the
    // first '<'), whatever the document declares.
    void scanString(const QString& text);
    // A whole document given as bytes, decoded as the stream reader decodes it: in the encoding
    // its first bytes show until the end of its XML declaration, and on in the encoding it
    // declares there, if any. Nothing is scanned unless it gives Scanned.
    BytesScan scanBytes(const QByteArray& data, const QString& declaredEncoding);
    // Text read as an element's content (an entity's replacement text, where it is referred
    // to), whose elements get the defaults given.
    void scanContent(const QString& text, const Defaults& defaults);

    Excess excess() const { return m_excess; }
    // The line, from 1, on which the start tag, the declaration or the parameter entity
    // reference that went past its limit begins.
    qint64 excessLine() const { return m_markupLine; }
    qint64 references() const { return m_references; }
    // What the document's declarations give its elements by default.
    const Defaults& defaults() const { return m_defaults; }
    // The characters the parameter entity references of the document may be read into: as for
    // its general entities, CorvanLimits::kXmlExpansionFloor and
    // CorvanLimits::kXmlExpansionPerCharacter per character of the document. Each reference
    // counts the whole text it reads; the scan reads a summed-up entity once.
    qint64 expansionLimit() const { return m_expansionLimit; }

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
        // A declaration of the document type declaration other than those below, to its '>'.
        Declaration,
        // An attribute-list declaration, token by token.
        AttributeList,
        // A parenthesised group of an attribute-list declaration (an enumeration).
        Group,
        // An entity declaration, token by token.
        EntityDeclaration,
        // A quoted literal of the document type declaration, to its closing quote.
        Quoted,
        // After '%' in the internal subset: the name of a parameter entity, to its ';'.
        ParameterReference,
    };

    // The parts of an attribute-list declaration, in their order.
    enum class ListPart {
        Element,
        Name,
        Type,
        // After NOTATION: its group.
        Notation,
        Default,
        // After #FIXED: the value.
        Fixed,
    };

    enum class EntityPart {
        // '%' or the name.
        Start,
        Name,
        Value,
        // An external identifier, a notation: nothing more counts.
        Rest,
    };

    // Where the reading stands: every state a step reads or changes, but what the declarations
    // made and the counts. From between two declarations, where references are read, a
    // parameter entity's text leads to the same cursor every time.
    struct Cursor
    {
        State state = State::Content;
        // The characters after "<!" so far.
        QString pending;
        bool inDocumentType = false;
        bool inSubset = false;
        ushort quote = 0;
        State afterQuote = State::Content;
        // The characters of the literal under way (kept only for a parameter entity's value).
        QString literal;
        bool keepLiteral = false;
        qint64 literalLength = 0;
        int dashes = 0;
        int brackets = 0;
        bool question = false;
        // The name or keyword under way in a declaration, a reference or a start tag.
        QString word;

        ListPart listPart = ListPart::Element;
        QString listElement;
        QString listAttribute;

        EntityPart entityPart = EntityPart::Start;
        bool entityParameter = false;
        bool entityHasValue = false;
        bool entityExternal = false;
        QString entityName;
        QString entityValue;
    };

    struct ParameterEntity
    {
        // The replacement text: the literal with its character references decoded.
        QString text;
        // Declared with a system or public identifier: the stream reader does not read it.
        bool external = false;
        // Being read: a reference from within is the stream reader's recursion error.
        bool expanding = false;
        // Read once, with every reference in it read, to a point still in the document type
        // declaration: reading it again declares its attributes again, as many as declarations,
        // and leaves the reading at after (the literal it leaves open, the declaration under way)
        // without a step; what it declared is declared already.
        bool summed = false;
        int declarations = 0;
        // The characters the stream reader reads through it, those of the entities it refers to
        // included.
        qint64 length = 0;
        Cursor after;
    };

    void scanText(const QString& text);
    // The bytes decoded in that encoding, their first characters replaced with start (the XML
    // declaration as the stream reader read it before it knew the encoding).
    void scanDecoded(QTextCodec* codec, const QByteArray& data, const QString& start);
    void tally(const QString& text);
    bool mayExceed() const;
    // False once a limit is passed: the scan stops there.
    bool feed(const QChar* text, qint64 size);
    // False when the character is to be read again in the state it led to.
    bool step(QChar c);
    bool bang(QChar c);
    bool startTag(QChar c);
    // A character of an attribute-list or entity declaration.
    void declarationStep(QChar c);
    void endWord();
    void attributeListToken(bool literal);
    void entityToken(bool literal);
    void endEntityDeclaration();
    // Reads the parameter entity that the reference just read names, and those it refers to.
    void expandReference();
    // Where a comment or a processing instruction returns to.
    State outside() const { return m_at.inDocumentType ? State::DocumentType : State::Content; }
    // Enters the quoted literal that the mark opens; its end returns to the present state.
    void quote(ushort mark);
    void beginStartTag();
    void endStartTag();
    // Counts the attribute or namespace declaration of that name that a start tag writes.
    void countWritten(const QString& name);
    void declareAttribute(bool withDefault);
    // False, counting nothing, where the stream reader skips declarations.
    bool countDeclarations(int count);

    // Where the reading stands.
    Cursor m_at;
    // The attributes declared so far, by element; first declaration wins.
    QHash<QString, QSet<QString>> m_declared;
    Defaults m_defaults;
    std::vector<ParameterEntity> m_entities;
    QHash<QString, int> m_entityIndex;
    // Set by the ';' of a reference, for feed() to read the entity.
    bool m_referenceRead = false;
    bool m_standalone = false;
    // Past a reference to an external parameter entity in a document not declared standalone:
    // the stream reader skips every declaration from there on.
    bool m_declarationsSkipped = false;
    qint64 m_expansionLimit = 0;
    qint64 m_expanded = 0;

    // Of the start tag under way: the defaults of its element (null when none), its name while
    // it is read, the attribute names it writes (only where it has defaults), and the name before
    // a blank.
    const QSet<QString>* m_tagDefaults = nullptr;
    bool m_inTagName = false;
    QSet<QString> m_written;
    QString m_lastWord;

    int m_attributes = 0;
    int m_namespaces = 0;
    int m_declarations = 0;
    Excess m_excess = Excess::None;
    qint64 m_line = 1;
    qint64 m_markupLine = 0;
    bool m_afterReturn = false;
    qint64 m_references = 0;
    qint64 m_equalSigns = 0;
    qint64 m_declarationMarks = 0;
    qint64 m_percentSigns = 0;
};
