#pragma once
// The call searches of the entry panel: the duplicate check run on every keystroke in the
// call field and the search field's list. Both answer from the log index, so a keystroke
// costs a binary search plus the matching contacts, never a pass over the whole log.
#include "core/log_index.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zvk {

struct DupCheckResult
{
    std::vector<int> rows; // contacts whose call begins with the typed text, in log order
    bool dupe = false;     // one of them was worked on the same band and mode
};

// The duplicate check: blanks are removed from `indi`; fewer than 2 characters list
// nothing. Every row whose call begins with the text (exact comparison) is listed; the
// flag is raised when such a row has exactly `band` and `mode`.
DupCheckResult compruebapartereves(const LogIndex &index, const StringGrid &grid,
                                   QString indi, const QString &band, const QString &mode);
// The search field: the same list without the flag.
std::vector<int> compruebabuscar(const LogIndex &index, const StringGrid &grid, QString indi);

// Contact rows (1 to RowCount - 2) whose call is exactly `call`, in log order.
std::vector<int> earlierContactRows(const LogIndex &index, const StringGrid &grid,
                                    const QString &call);
// The first row whose call equals `call` ignoring letter case, or -1.
int firstRowOfCall(const StringGrid &grid, const QString &call);

} // namespace zvk
