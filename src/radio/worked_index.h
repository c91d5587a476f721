#pragma once
// Which entities and calls the open log has worked, and on which bands, kept beside the
// log grid so that marking a spot costs two hash look-ups, not a pass over the log.
//
// Rows counted: the contact rows 1 .. RowCount - 2 (not the title row, not the entry
// row). Columns: call 1, band 4, entity (DXCC) 8. A change of the grid outside the entry
// row marks the index stale; it is rebuilt in one pass at the next question.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace zvk {

class StringGrid;

class WorkedIndex : public QObject
{
    Q_OBJECT
public:
    explicit WorkedIndex(QObject *parent = nullptr);
    // The grid to follow (null: nothing worked).
    void setGrid(const StringGrid *grid);
    // The same, unless the index already follows that grid.
    void setGridIfOther(const StringGrid *grid);

    struct Marks
    {
        bool worked = false;  // on any band
        bool onBand = false;  // on `band`
    };
    // Marks of an entity; for an empty entity (a call no prefix matches) the marks of
    // the call itself.
    Marks marks(const QString &entity, const QString &call, const QString &band) const;

    void rebuild() const;

private:
    quint64 bandBit(const QString &band) const;
    void markStale() { m_stale = true; }

    QPointer<const StringGrid> m_grid;
    mutable bool m_stale = true;
    bool m_reorderFollowed = false;
    mutable QHash<QString, quint64> m_entities;
    mutable QHash<QString, quint64> m_calls;
    mutable QHash<QString, int> m_bandBits;
};

} // namespace zvk
