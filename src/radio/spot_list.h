#pragma once
// The cluster window's spots: the newest 1,000 received, each with its band, entity and
// worked marks; and the ones a band-list item lets through.
#include "radio/spot_parser.h"
#include "radio/worked_index.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace zvk {

struct ListedSpot
{
    Spot spot;
    QString band;          // empty when no band holds the frequency
    QString dxcc;          // entity number, empty when the call matches no prefix
    WorkedIndex::Marks marks;
};

class SpotList
{
public:
    static constexpr int kMaxSpots = 1000;

    // entityOf(call): the call's entity number (empty when none).
    explicit SpotList(std::function<QString(const QString &)> entityOf = {},
                      const WorkedIndex *worked = nullptr);

    // Adds a spot (dropping the oldest beyond kMaxSpots) and returns it as listed.
    const ListedSpot &add(const Spot &spot);
    const std::deque<ListedSpot> &spots() const { return m_spots; }
    // Positions in spots() of those the band-list item lets through, oldest first.
    std::vector<int> visible(const QString &filterItem) const;
    // Marks again from the worked index (after the log changed).
    void remark();
    void clear() { m_spots.clear(); }

private:
    void mark(ListedSpot &s) const;

    std::function<QString(const QString &)> m_entityOf;
    const WorkedIndex *m_worked;
    std::deque<ListedSpot> m_spots;
};

} // namespace zvk
