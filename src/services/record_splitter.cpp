#include "services/record_splitter.h"

#include "exchange/adif_scanner.h"

namespace zvk::services {

QList<QByteArray> RecordSplitter::append(QByteArrayView bytes)
{
    QList<QByteArray> records;
    if (m_overflowed)
        return records;
    m_buffer.append(bytes);
    qsizetype start = 0;
    // "<EOR>" may straddle the previous end: search again from 4 bytes before it.
    qsizetype from = qMax<qsizetype>(0, m_scanned - 4);
    for (;;) {
        const qsizetype end = adif::recordEnd(m_buffer, from);
        if (end < 0 || end - start > m_max)
            break;
        records.append(m_buffer.mid(start, end - start));
        start = end;
        from = end;
    }
    m_buffer.remove(0, start); // once per call, however many records it held
    m_scanned = m_buffer.size();
    if (m_buffer.size() > m_max) {
        m_overflowed = true;
        m_buffer.clear();
        m_scanned = 0;
    }
    return records;
}

} // namespace zvk::services
