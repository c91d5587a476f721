/*
 * Converts between RTF bytes and a QTextDocument. Reading is a single pass: run walks the bytes,
 * and each '{' pushes the current State on a stack while each '}' pops it, so formatting and
 * destination revert when a group ends. Control words go through controlWord and apply. Plain
 * bytes wait in m_pending until a format change, a brace or a break flushes them, decoded as code
 * page 1252, into the cursor with the current character format. Writing walks the document's
 * blocks and fragments, collects font and colour tables as it goes, and puts those tables before
 * the body.
 */
#include "printing/rich_text.h"

#include "platform/codepage.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>
#include <map>

namespace zvk::printing {

namespace {

// This is where read bytes go: document text, the font table, the colour table, or nowhere.
enum class Dest { Text, FontTable, ColorTable, Skip };

struct State
{
    Dest dest = Dest::Text;
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false;
    int color = 0;
    Qt::Alignment align = Qt::AlignLeft;
    int ucSkip = 1;
};

class Reader
{
public:
    Reader(QByteArrayView in, QTextDocument &doc) : m_in(in), m_doc(doc), m_cursor(&doc) {}

    bool run(QString *error)
    {
        // Reading starts from an empty document with a cursor at its start.
        m_doc.clear();
        m_cursor = QTextCursor(&m_doc);
        // Only the header prefix is checked: "{\rtf1..." passes, while plain text fails with a
        // reason.
        if (!m_in.startsWith("{\\rtf")) {
            if (error)
                *error = QStringLiteral("no es un texto enriquecido (RTF)");
            return false;
        }
        qsizetype i = 0;
        const qsizetype n = m_in.size();
        // depth counts open groups. Reaching zero at a '}' ends reading, so bytes after the outer
        // group's close are ignored.
        int depth = 0;
        bool closed = false;
        while (i < n) {
            const char c = m_in[i];
            if (c == '{') {
                // Pending bytes are written with the outer group's format before that state is
                // saved, so a new group cannot restyle them.
                flush();
                m_stack.push_back(m_state);
                ++depth;
                ++i;
                // A group that starts with \* is an optional destination. Its whole content is
                // skipped until the matching brace restores the saved state.
                if (i + 1 < n && m_in[i] == '\\' && m_in[i + 1] == '*') {
                    m_state.dest = Dest::Skip;
                    i += 2;
                }
            } else if (c == '}') {
                // Text gathered inside the group is written with the group's own format before
                // that format is dropped.
                flush();
                if (m_stack.isEmpty()) {
                    if (error)
                        *error = QStringLiteral("llave de cierre sin abrir");
                    return false;
                }
                // A font entry whose name was not closed by ';' is stored before the group's state
                // is dropped.
                finishTable();
                m_state = m_stack.takeLast();
                --depth;
                ++i;
                if (depth == 0) {
                    closed = true;
                    break;
                }
            } else if (c == '\\') {
                i = controlWord(i + 1);
            } else if (c == '\r' || c == '\n') {
                ++i;
            } else {
                // Any other byte is text, part of a font name, or a colour separator, depending on
                // the destination.
                addByte(c);
                ++i;
            }
        }
        flush();
        if (!closed) {
            if (error)
                *error = QStringLiteral("el texto enriquecido está incompleto (faltan llaves de cierre)");
            return false;
        }
        endParagraph(false);
        // A closing \par leaves an empty last paragraph that the text never had.
        if (!m_blockHasText && m_doc.blockCount() > 1)
            m_cursor.deletePreviousChar();
        return true;
    }

private:
    // Reads the control sequence after a backslash at i; returns the index after it.
    qsizetype controlWord(qsizetype i)
    {
        const qsizetype n = m_in.size();
        if (i >= n)
            return i;
        const char c = m_in[i];
        // A control symbol is a backslash followed by one character that is not a letter.
        if (!isAsciiLetter(c)) {
            switch (c) {
            case '\\': case '{': case '}': addByte(c); break;
            case '~': addChar(QChar(0x00A0)); break;
            case '_': addChar(QChar(u'-')); break;
            // \'xx reads two hex digits as one code-page byte. For example, \'e9 adds byte 0xE9,
            // which becomes é at the next flush. An invalid pair adds nothing but is still
            // consumed.
            case '\'': {
                if (i + 2 < n) {
                    bool ok = false;
                    const int v = QByteArray(m_in.data() + i + 1, 2).toInt(&ok, 16);
                    if (ok)
                        addByte(char(v));
                    return i + 3;
                }
                // A \' too close to the end of the input consumes the rest.
                return n;
            }
            // A backslash before a line break acts as a paragraph break.
            case '\r': case '\n': addParagraphBreak(); break;
            default: break; // \- \| \: and others show nothing
            }
            return i + 1;
        }
        // A control word is a run of letters, then an optional signed number, then one optional
        // space that belongs to the word. For example, "\fs28 Hi" gives word fs and arg 28, and
        // the returned index points at H.
        qsizetype j = i;
        while (j < n && isAsciiLetter(m_in[j]))
            ++j;
        const QByteArray word(m_in.data() + i, j - i);
        bool hasArg = false;
        int arg = 0;
        qsizetype k = j;
        if (k < n && (m_in[k] == '-' || isDigit(m_in[k]))) {
            qsizetype s = k;
            if (m_in[k] == '-')
                ++k;
            while (k < n && isDigit(m_in[k]))
                ++k;
            // hasArg stays false when the digits do not parse, e.g. a lone '-'.
            arg = QByteArray(m_in.data() + s, k - s).toInt(&hasArg);
        }
        if (k < n && m_in[k] == ' ')
            ++k;
        return apply(word, hasArg, arg, k);
    }

    qsizetype apply(const QByteArray &w, bool hasArg, int arg, qsizetype next)
    {
        // Destinations whose content never shows. The Skip flag holds for the rest of the group
        // that starts them.
        static const QList<QByteArray> skipped = {"info", "stylesheet", "pict", "object", "header", "footer",
                                                  "headerl", "headerr", "footerl", "footerr", "fldinst",
                                                  "listtable", "listoverridetable", "rsidtbl", "generator",
                                                  "xmlnstbl", "themedata", "colorschememapping",
                                                  "latentstyles", "datastore", "filetbl", "revtbl"};
        // The table keywords change the destination of the current group only, so its closing
        // brace returns to text.
        if (w == "fonttbl") { flush(); m_state.dest = Dest::FontTable; return next; }
        // A new colour table replaces any earlier entries.
        if (w == "colortbl") { flush(); m_state.dest = Dest::ColorTable; m_colours.clear(); m_colour = {}; return next; }
        if (skipped.contains(w)) { flush(); m_state.dest = Dest::Skip; return next; }
        if (m_state.dest == Dest::Skip)
            return next;
        if (m_state.dest == Dest::FontTable) {
            // In the font table only \fN matters. It starts the entry that the next ';' completes
            // with the name bytes gathered meanwhile.
            if (w == "f" && hasArg) { m_fontNumber = arg; m_fontName.clear(); }
            return next;
        }
        if (m_state.dest == Dest::ColorTable) {
            // Components accumulate until ';' adds the entry. An entry with no component stays
            // unset, like the leading ';' entry, so \cf0 leaves the foreground alone.
            if (w == "red") m_colour.r = arg, m_colour.set = true;
            else if (w == "green") m_colour.g = arg, m_colour.set = true;
            else if (w == "blue") m_colour.b = arg, m_colour.set = true;
            return next;
        }
        if (w == "par") { addParagraphBreak(); return next; }
        if (w == "line") { addChar(QChar::LineSeparator); return next; }
        if (w == "tab") { addChar(QChar(u'\t')); return next; }
        if (w == "emdash") { addChar(QChar(0x2014)); return next; }
        if (w == "endash") { addChar(QChar(0x2013)); return next; }
        if (w == "bullet") { addChar(QChar(0x2022)); return next; }
        if (w == "lquote") { addChar(QChar(0x2018)); return next; }
        if (w == "rquote") { addChar(QChar(0x2019)); return next; }
        if (w == "ldblquote") { addChar(QChar(0x201C)); return next; }
        if (w == "rdblquote") { addChar(QChar(0x201D)); return next; }
        if (w == "u" && hasArg) {
            addChar(QChar(char16_t(arg < 0 ? arg + 65536 : arg)));
            return skipFallback(next, m_state.ucSkip);
        }
        // Text read so far keeps the format that was in force before this word changes it.
        flush();
        if (w == "deff" && hasArg) m_defaultFont = arg;
        else if (w == "uc" && hasArg) m_state.ucSkip = std::max(0, arg);
        else if (w == "f" && hasArg) m_state.font = arg;
        else if (w == "fs" && hasArg) m_state.halfPoints = arg > 0 ? arg : 24;
        else if (w == "b") m_state.bold = !hasArg || arg != 0;
        else if (w == "i") m_state.italic = !hasArg || arg != 0;
        else if (w == "ul") m_state.underline = !hasArg || arg != 0;
        else if (w == "ulnone") m_state.underline = false;
        else if (w == "cf" && hasArg) m_state.color = arg;
        else if (w == "plain") {
            // \plain resets character formatting only; alignment and ucSkip stay.
            m_state.font = -1; m_state.halfPoints = 24; m_state.bold = m_state.italic = m_state.underline = false;
            m_state.color = 0;
        } else if (w == "pard") setAlignment(Qt::AlignLeft);
        else if (w == "ql") setAlignment(Qt::AlignLeft);
        else if (w == "qc") setAlignment(Qt::AlignHCenter);
        else if (w == "qr") setAlignment(Qt::AlignRight);
        else if (w == "qj") setAlignment(Qt::AlignJustify);
        return next;
    }

    // Paragraph alignment belongs to the paragraph being read, whichever group sets it.
    void setAlignment(Qt::Alignment a)
    {
        // Alignment is set on the cursor's current block at once, so it applies to the paragraph
        // being read even when it comes from an inner group.
        m_state.align = a;
        QTextBlockFormat bf = m_cursor.blockFormat();
        bf.setAlignment(a);
        m_cursor.setBlockFormat(bf);
    }

    // Skips `count` fallback characters after \uN (an \'xx or a plain character each).
    qsizetype skipFallback(qsizetype i, int count)
    {
        // Skipping stops at a brace or at any other control word, so a group or a formatting word
        // is never swallowed. A \'xx counts as one character and takes four bytes.
        const qsizetype n = m_in.size();
        while (count > 0 && i < n) {
            const char c = m_in[i];
            if (c == '{' || c == '}')
                break;
            if (c == '\\') {
                if (i + 1 < n && m_in[i + 1] == '\'')
                    i += 4;
                else
                    break;
            } else {
                ++i;
            }
            --count;
        }
        return i;
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void addByte(char c)
    {
        if (m_state.dest == Dest::Skip)
            return;
        if (m_state.dest == Dest::FontTable) {
            if (c == ';') {
                // A ';' ends a font entry. For example, "Arial;" read after \f1 stores m_fonts[1]
                // = "Arial", trimmed.
                m_fonts[m_fontNumber] = cp1252::decode(m_fontName).trimmed();
                m_fontName.clear();
            } else {
                m_fontName.append(c);
            }
            return;
        }
        if (m_state.dest == Dest::ColorTable) {
            if (c == ';') {
                m_colours.push_back(m_colour);
                m_colour = {};
            }
            return;
        }
        // Text bytes wait here so that runs decode together and go in as one piece.
        m_pending.append(c);
    }

    void addChar(QChar ch)
    {
        if (m_state.dest != Dest::Text)
            return;
        // Pending bytes go first, so already decoded characters keep their place in the order.
        flush();
        m_text.append(ch);
        flushText();
    }

    void finishTable()
    {
        if (m_state.dest == Dest::FontTable && !m_fontName.isEmpty()) {
            m_fonts[m_fontNumber] = cp1252::decode(m_fontName).trimmed();
            m_fontName.clear();
        }
    }

    // Decodes the pending code-page bytes.
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_text.append(cp1252::decode(m_pending));
        m_pending.clear();
        flushText();
    }

    void flushText()
    {
        if (m_text.isEmpty())
            return;
        // Each insertion uses the state at the time of the flush, which is why format words and
        // braces flush before changing it.
        m_cursor.insertText(m_text, charFormat());
        m_text.clear();
        m_blockHasText = true;
    }

    QTextCharFormat charFormat() const
    {
        QTextCharFormat f;
        // A group with no \f uses the \deff font. An unknown or empty name leaves the family
        // unset, so the document's default applies.
        const int fontNo = m_state.font >= 0 ? m_state.font : m_defaultFont;
        const auto it = m_fonts.find(fontNo);
        if (it != m_fonts.end() && !it->second.isEmpty())
            f.setFontFamilies(QStringList{it->second});
        // Half points become points, e.g. \fs21 gives 10.5 pt.
        f.setFontPointSize(m_state.halfPoints / 2.0);
        f.setFontWeight(m_state.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(m_state.italic);
        f.setFontUnderline(m_state.underline);
        // Index 0 is the table's empty leading entry. That index, and any index beyond the table,
        // keeps the default colour.
        if (m_state.color >= 0 && m_state.color < m_colours.size() && m_colours[m_state.color].set) {
            const Colour &c = m_colours[m_state.color];
            f.setForeground(QColor(c.r, c.g, c.b));
        }
        return f;
    }

    void addParagraphBreak()
    {
        if (m_state.dest != Dest::Text)
            return;
        flush();
        endParagraph(true);
    }

    void endParagraph(bool startNext)
    {
        if (startNext) {
            // The new block copies the current block format, so alignment carries over until \pard
            // or a \q word changes it.
            m_cursor.insertBlock(m_cursor.blockFormat(), charFormat());
            m_blockHasText = false;
        }
    }

    struct Colour
    {
        int r = 0, g = 0, b = 0;
        bool set = false;
    };

    // A view, not a copy: the input bytes must outlive the reader.
    QByteArrayView m_in;
    QTextDocument &m_doc;
    QTextCursor m_cursor;
    State m_state;
    QVector<State> m_stack;
    std::map<int, QString> m_fonts;
    // Without \deff, font 0 is the default.
    int m_defaultFont = 0;
    int m_fontNumber = 0;
    QByteArray m_fontName;
    QVector<Colour> m_colours;
    Colour m_colour;
    QByteArray m_pending;
    QString m_text;
    // Set by every insertion and cleared by each new paragraph. At the end it tells whether the
    // last paragraph is an empty one left by a closing \par.
    bool m_blockHasText = false;
};

void appendEscaped(QByteArray &out, const QString &text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out.append('\\').append(char(u));
        } else if (u == u'\t') {
            out.append("\\tab ");
        } else if (u == QChar::LineSeparator || u == u'\n') {
            out.append("\\line ");
        } else if (u >= 0x20 && u < 0x7F) {
            out.append(char(u));
        } else if (u < 0x20) {
            // other control characters carry nothing printable
        } else {
            const QByteArray b = cp1252::encode(QStringView(&ch, 1));
            if (b.size() == 1 && b[0] != '?') {
                out.append(QStringLiteral("\\'%1").arg(quint8(b[0]), 2, 16, QChar(u'0')).toLatin1());
            } else {
                out.append("\\u").append(QByteArray::number(qint16(u))).append('?');
            }
        }
    }
}

} // namespace

bool readRtf(QByteArrayView rtf, QTextDocument &doc, QString *error)
{
    Reader r(rtf, doc);
    return r.run(error);
}

QByteArray writeRtf(const QTextDocument &doc)
{
    QStringList fonts;
    QList<QColor> colours;
    // Gives each family name its index in order of first use. A fragment without families uses the
    // document's default family.
    auto fontIndex = [&](const QTextCharFormat &f) {
        QStringList fam = f.fontFamilies().toStringList();
        QString name = fam.isEmpty() ? doc.defaultFont().family() : fam.first();
        qsizetype i = fonts.indexOf(name);
        if (i < 0) {
            fonts << name;
            i = fonts.size() - 1;
        }
        return int(i);
    };
    // Index 0 is the colour table's empty leading entry, meaning the default colour. A fragment
    // with no foreground writes \cf0, and any other gets 1 plus its position.
    auto colourIndex = [&](const QTextCharFormat &f) {
        if (!f.hasProperty(QTextFormat::ForegroundBrush))
            return 0;
        const QColor c = f.foreground().color();
        qsizetype i = colours.indexOf(c);
        if (i < 0) {
            colours << c;
            i = colours.size() - 1;
        }
        return int(i) + 1;
    };

    QByteArray body;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // \pard restarts paragraph formatting for each block, so only the alignment needs writing.
        body.append("\\pard");
        const Qt::Alignment a = b.blockFormat().alignment();
        if (a & Qt::AlignHCenter)
            body.append("\\qc");
        else if (a & Qt::AlignRight)
            body.append("\\qr");
        else if (a & Qt::AlignJustify)
            body.append("\\qj");
        else
            body.append("\\ql");
        bool first = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            // A fragment with no size uses the document's default point size. Points double into
            // half points, e.g. 10.5 pt writes \fs21.
            const qreal pt = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
            // \plain clears the previous fragment's flags, because only flags that are set get
            // written.
            body.append("\\plain\\f").append(QByteArray::number(fontIndex(f)));
            body.append("\\fs").append(QByteArray::number(qRound(pt * 2)));
            if (f.fontWeight() >= QFont::Bold)
                body.append("\\b");
            if (f.fontItalic())
                body.append("\\i");
            if (f.fontUnderline())
                body.append("\\ul");
            body.append("\\cf").append(QByteArray::number(colourIndex(f)));
            body.append(' ');
            appendEscaped(body, frag.text());
            first = false;
        }
        // A block with no fragments still names a font before its paragraph mark.
        if (first) {
            const QTextCharFormat f = b.charFormat();
            body.append("\\plain\\f").append(QByteArray::number(fontIndex(f))).append(' ');
        }
        body.append("\\par\r\n");
    }
    // The font table is never left empty, so \deff0 always names an entry.
    if (fonts.isEmpty())
        fonts << doc.defaultFont().family();

    // The header declares code page 1252, which matches the \'xx bytes that appendEscaped writes.
    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i) {
        out.append("{\\f").append(QByteArray::number(i)).append("\\fmodern ");
        appendEscaped(out, fonts[i]);
        out.append(";}");
    }
    // The leading ';' is the default entry that \cf0 refers to.
    out.append("}\r\n{\\colortbl ;");
    for (const QColor &c : colours) {
        out.append("\\red").append(QByteArray::number(c.red()));
        out.append("\\green").append(QByteArray::number(c.green()));
        out.append("\\blue").append(QByteArray::number(c.blue())).append(';');
    }
    out.append("}\r\n");
    out.append(body);
    out.append("}\r\n");
    return out;
}

} // namespace zvk::printing
