#pragma once
// Setting up the open log in a test: the grid changes through the log book's operations,
// as it does in the program.
#include "core/contact.h"
#include "core/logbook.h"
#include "platform/string_grid.h"

#include <functional>

namespace zvktest {

// Rewrites the open log's grid in one step.
inline void rewriteLog(zvk::LogBook &book, const std::function<void(zvk::StringGrid &)> &fill)
{
    book.replaceLog([&](zvk::StringGrid &g) {
        fill(g);
        return true;
    });
}

// Writes one field (by grid column) of contact row `row`.
inline bool setField(zvk::LogBook &book, int col, int row, const QString &text)
{
    zvk::Contact c = zvk::Contact::fromRow(book.grid(), row);
    c.*zvk::Contact::field(col) = text;
    return book.editContact(row, c);
}

} // namespace zvktest
