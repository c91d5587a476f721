#pragma once
// A TCP connection of the external-program interface is a stream: its bytes are gathered
// and cut into records, each ending just after an <EOR> (any case). A record that grows past
// the limit before its <EOR> arrives overflows the splitter (the connection is then closed).
#include <QByteArray>
#include <QList>

namespace zvk::services {

class RecordSplitter
{
public:
    explicit RecordSplitter(qsizetype maxRecordBytes = 64 * 1024) : m_max(maxRecordBytes) {}

    // Takes the bytes received and gives the records they complete, in order. After an
    // overflow it takes nothing more.
    QList<QByteArray> append(QByteArrayView bytes);
    bool overflowed() const { return m_overflowed; }
    // The start of a record still waiting for its <EOR>.
    const QByteArray &pending() const { return m_buffer; }

private:
    QByteArray m_buffer;
    qsizetype m_scanned = 0; // bytes already searched for <EOR> without finding one
    qsizetype m_max;
    bool m_overflowed = false;
};

} // namespace zvk::services
