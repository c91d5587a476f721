#pragma once
// Look-up structures kept beside the log grid so that nothing that runs per keystroke or
// per added contact scans the whole log: calls sorted for prefix searches, counts of the
// distinct entity, continent and zone texts, the QSL marks, and the contact numbers.
//
// The index follows the grid through its model signals: a changed cell or row updates it
// in place, rows appended or removed at the end are added or dropped, a removed row in
// the middle shifts it; rows put in a new order (a sort) move their entries; a reset, a
// change of many rows or a reorder it is not told about marks it stale: it is
// rebuilt once (one pass plus one sort of the calls, a large log's in slices on several
// threads, merged) as soon as the event loop is idle, or at the next question if that
// comes first.
//
// Rows counted: the call search covers rows 1 to RowCount - 1 (the entry row is empty in
// normal use); the statistics, marks and numbers cover the contact rows 1 to RowCount - 2.
#include "platform/string_grid.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace zvk {

// The statistics record: distinct DXCC values, continents, CQ zones, ITU zones (letter
// case ignored, an empty cell counting as one more text) and the number of contacts.
struct LogStatistics
{
    qint32 dxcc = 0;
    qint32 continents = 0;
    qint32 cqZones = 0;
    qint32 ituZones = 0;
    qint32 contacts = 0;
    bool operator==(const LogStatistics &) const = default;
};

// Rows holding exactly "Y" in the QSL columns.
struct LogConfirmations
{
    qint32 qslSent = 0;    // column 14
    qint32 qslRecv = 0;    // column 15
    qint32 eqslSent = 0;   // column 17
    qint32 eqslRecv = 0;   // column 18
    bool operator==(const LogConfirmations &) const = default;
};

class LogIndex : public QObject
{
    Q_OBJECT
public:
    explicit LogIndex(StringGrid *grid, QObject *parent = nullptr);

    // Rows whose call (column 1) begins with `prefix` (exact comparison), in grid order.
    std::vector<int> rowsWithCallPrefix(QStringView prefix) const;
    // The same rows with their calls, and whether one of them has exactly `band` (column 4)
    // and `mode` (column 5).
    struct PrefixMatches
    {
        std::vector<int> rows;
        bool sameBandAndMode = false;
    };
    PrefixMatches callPrefixMatches(QStringView prefix, const QString &band,
                                    const QString &mode) const;
    // Rows whose call is exactly `call`, in grid order.
    std::vector<int> rowsWithCall(QStringView call) const;
    LogStatistics statistics() const;
    LogConfirmations confirmations() const;
    // The highest contact number (column 0 read as a whole number) of the contact rows.
    std::optional<qint64> highestNumber() const;

    // Rebuilds now (normally done lazily).
    void rebuild() const;

private:
    static constexpr int kStatCols = 4; // columns 8..11
    static constexpr int kMarkCols = 4; // columns 14, 15, 17, 18
    struct RowCache
    {
        QString call;
        QString band;
        QString mode;
        std::array<QString, kStatCols> stat; // upper-cased
        std::optional<qint64> number;
        std::array<bool, kMarkCols> marks{};
    };
    struct CallEntry
    {
        QString call;
        int row = 0;
        QString band;
        QString mode;
    };

    class UpperCache;
    // The row's cache; `upper` (a whole-log pass) shares the upper-casing of repeated texts
    // and counts the statistics texts.
    RowCache readRow(int r, UpperCache *upper = nullptr) const;
    void count(const RowCache &c, int sign) const;
    void countTexts(const RowCache &c, int sign) const; // all but the contact number
    void refreshRow(int r);
    void markStale();
    void ensure() const;
    bool entryRowCounts(int &entry) const;

    void onDataChanged(const QModelIndex &tl, const QModelIndex &br);
    void onRowsInserted(const QModelIndex &parent, int first, int last);
    void onRowsRemoved(const QModelIndex &parent, int first, int last);
    void onRowsPermuted(int first, const std::vector<int> &order);
    void onLayoutChanged();

    QPointer<StringGrid> m_grid;
    mutable bool m_stale = true;
    bool m_rebuildQueued = false;
    bool m_permutationApplied = false; // the next layoutChanged is the one already followed
    mutable std::vector<RowCache> m_rows;          // index = grid row
    // The non-empty calls, sorted by (call, row): the bulk, and the entries made since the
    // bulk was last merged with them (also sorted), so that adding a contact to a large log
    // does not move every entry after its call.
    mutable std::vector<CallEntry> m_calls;
    mutable std::vector<CallEntry> m_recentCalls;
    static constexpr size_t kRecentCallsMost = 4096;
    void addCall(CallEntry e);
    void eraseCall(const QString &call, int row);
    CallEntry *findCall(const QString &call, int row);
    void mergeRecentCalls() const;
    mutable std::array<QHash<QString, int>, kStatCols> m_statCounts;
    mutable std::array<int, kMarkCols> m_markCounts{};
    mutable std::map<qint64, int> m_numbers;
};

} // namespace zvk
