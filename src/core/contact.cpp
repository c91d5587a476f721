#include "core/contact.h"

#include "platform/string_grid.h"

#include <algorithm>
#include <array>

namespace zvk {

namespace {

using Field = QString Contact::*;

// Grid column -> field, in column order.
constexpr std::array<Field, logcol::kCount> kFields = {
    &Contact::number,   &Contact::call,         &Contact::time,     &Contact::date,
    &Contact::band,     &Contact::mode,         &Contact::rstSent,  &Contact::rstReceived,
    &Contact::dxcc,     &Contact::continent,    &Contact::cqZone,   &Contact::ituZone,
    &Contact::operatorCall, &Contact::unixTime, &Contact::qslSent,  &Contact::qslReceived,
    &Contact::qslVia,   &Contact::eqslSent,     &Contact::eqslReceived, &Contact::name,
    &Contact::address,  &Contact::city,         &Contact::postcode, &Contact::country,
    &Contact::locator,  &Contact::email,        &Contact::qslInfo,  &Contact::comment,
    &Contact::awards,   &Contact::frequency};

static_assert(logcol::Frecuencia == logcol::kCount - 1);

} // namespace

QString Contact::*Contact::field(int column)
{
    return column >= 0 && column < logcol::kCount ? kFields[size_t(column)] : nullptr;
}

Contact Contact::fromRow(const StringGrid &grid, int row)
{
    Contact c;
    for (int col = 0; col < logcol::kCount; ++col)
        c.*kFields[size_t(col)] = grid.cell(col, row);
    return c;
}

Contact Contact::fromCells(const std::vector<QString> &cells)
{
    Contact c;
    const size_t n = std::min(cells.size(), size_t(logcol::kCount));
    for (size_t col = 0; col < n; ++col)
        c.*kFields[col] = cells[col];
    return c;
}

std::vector<QString> Contact::toCells() const
{
    std::vector<QString> cells;
    cells.reserve(logcol::kCount);
    for (const Field f : kFields)
        cells.push_back(this->*f);
    return cells;
}

const QString &Contact::at(int column) const
{
    static const QString none;
    const Field f = field(column);
    return f ? this->*f : none;
}

} // namespace zvk
