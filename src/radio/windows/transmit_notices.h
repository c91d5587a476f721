#pragma once
// Lines the program itself writes into the transmit window (the modem's error reports):
// shown to the operator where the transmit text is, but never handed to the modem. Each
// line is tracked by a text cursor, so it keeps its place while the operator edits
// around it.
#include <QObject>
#include <QTextCursor>
#include <vector>

class QTextDocument;

namespace zvk {

class TransmitNotices : public QObject
{
    Q_OBJECT
public:
    TransmitNotices(QTextDocument *document, QObject *parent);

    // Appends a line of its own at the end of the document.
    void append(const QString &line);
    // The first index at or after `pos` that is not inside a notice line.
    int skip(int pos) const;
    // Whether the character at `pos` belongs to a notice line.
    bool isNotice(int pos) const;

private:
    QTextDocument *m_document;
    // Each line with the line break after it: from `from` (which moves on with text typed
    // just before the line) to `to` (which stays before text typed just after it).
    struct Line
    {
        QTextCursor from, to;
        bool contains(int pos) const { return pos >= from.position() && pos < to.position(); }
    };
    std::vector<Line> m_lines;
};

} // namespace zvk
