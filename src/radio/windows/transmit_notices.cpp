/*
 * Tracks notice lines appended to a QTextDocument as pairs of cursors. append writes a grey italic
 * line and records its range, while isNotice and skip let callers tell notice text from typed text
 * and step past it. The cursors move with edits, so the recorded ranges stay correct.
 */
#include "radio/windows/transmit_notices.h"

#include <QTextCharFormat>
#include <QTextDocument>

namespace zvk {

TransmitNotices::TransmitNotices(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
}

void TransmitNotices::append(const QString &line)
{
    QTextCursor c(m_document);
    c.movePosition(QTextCursor::End);
    // The line break before the notice belongs to the text before it (it ends that line).
    if (!c.atBlockStart())
        c.insertBlock();
    const int start = c.position();
    QTextCharFormat f;
    f.setForeground(QColor(0x80, 0x80, 0x80));
    f.setFontItalic(true);
    c.insertText(line, f);
    c.insertBlock();
    c.setCharFormat(QTextCharFormat());
    // A range whose end has reached or passed its start has been deleted by the operator, so it is
    // dropped before the new one is added.
    std::erase_if(m_lines, [](const Line &l) { return l.to.position() <= l.from.position(); });
    Line kept{QTextCursor(m_document), QTextCursor(m_document)};
    kept.from.setPosition(start);
    kept.to.setPosition(c.position());
    // The end cursor stays put when text is typed right at it, so text typed after the notice
    // stays outside the range.
    kept.to.setKeepPositionOnInsert(true);
    m_lines.push_back(kept);
}

bool TransmitNotices::isNotice(int pos) const
{
    for (const Line &l : m_lines)
        if (l.contains(pos))
            return true;
    return false;
}

int TransmitNotices::skip(int pos) const
{
    bool moved = true;
    // The scan repeats until no range holds pos, because jumping past one notice can land inside
    // the next one when two are adjacent.
    while (moved) {
        moved = false;
        for (const Line &l : m_lines)
            if (l.contains(pos)) {
                pos = l.to.position();
                moved = true;
            }
    }
    return pos;
}

} // namespace zvk
