/*
 * Keeps a bounded, oldest-first deque of received spots. Each spot gets its band, its entity (from
 * the injected entityOf callback) and its worked marks from the WorkedIndex when it is added.
 * visible() filters the spots by a band-list item, and remark() marks every stored spot again.
 */
#include "radio/spot_list.h"

namespace zvk {

SpotList::SpotList(std::function<QString(const QString &)> entityOf, const WorkedIndex *worked)
    : m_entityOf(std::move(entityOf)), m_worked(worked)
{
}

void SpotList::mark(ListedSpot &s) const
{
    // Without a worked index the marks are reset to their defaults, so remark() with no index
    // clears them.
    s.marks = m_worked ? m_worked->marks(s.dxcc, s.spot.call, s.band) : WorkedIndex::Marks{};
}

const ListedSpot &SpotList::add(const Spot &spot)
{
    ListedSpot s;
    s.spot = spot;
    s.band = clusterbands::bandafrecuencia(spot.khz);
    s.dxcc = m_entityOf ? m_entityOf(spot.call) : QString();
    mark(s);
    // Dropping from the front keeps the list oldest first, but once it is full, positions returned
    // by an earlier visible() call shift down by one.
    if (m_spots.size() >= size_t(kMaxSpots))
        m_spots.pop_front();
    m_spots.push_back(std::move(s));
    return m_spots.back();
}

std::vector<int> SpotList::visible(const QString &filterItem) const
{
    std::vector<int> out;
    out.reserve(m_spots.size());
    for (size_t i = 0; i < m_spots.size(); ++i)
        if (clusterbands::passesFilter(filterItem, m_spots[i].spot.khz))
            out.push_back(int(i));
    return out;
}

void SpotList::remark()
{
    for (ListedSpot &s : m_spots)
        mark(s);
}

} // namespace zvk
