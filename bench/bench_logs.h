/*
 * Builds the generated logs the benchmarks load into a StringGrid. Both fillers size the grid to
 * contacts + 2 rows: row 0 takes the column titles, rows 1 to contacts take the contacts, and the
 * last row holds only ">>" in its first cell. fillLog derives every value from the row number.
 * fillContestLog draws calls, dates, bands and provinces from a generator seeded with 2026, so
 * both give the same log on each run. fillContestLog's DXCC cells come from the ReferenceTables it
 * is handed, so those tables must already hold prefixes.
 */
#pragma once
// Generated logs the benchmarks share: a plain log of n contacts (every column the
// operator fills) and a contest log of n contacts (calls, bands and exchanges drawn from
// a fixed seed, with the prefixes that score them).
#include "core/log_columns.h"
#include "core/reference_tables.h"
#include "platform/string_grid.h"

#include <QRandomGenerator>
#include <QStringList>
#include <vector>

namespace zvkbench {

inline void fillLog(zvk::StringGrid &g, int contacts)
{
    using zvk::StringGrid;
    static const char *bands[] = {"160M", "80M", "40M", "20M", "15M", "10M", "11M", "2M"};
    static const char *modes[] = {"SSB", "CW", "FT8", "RTTY"};
    g.setColCount(zvk::logcol::kCount);
    g.setRowCount(contacts + 2);
    for (int c = 0; c < zvk::logcol::kCount; ++c) {
        g.setColWidth(c, 200);
        g.setCell(c, 0, zvk::logcol::titles()[c]);
    }
    for (int r = 1; r <= contacts; ++r) {
        // The row is filled whole and handed over with setRowCells; columns not assigned below
        // keep empty strings.
        std::vector<QString> row(zvk::logcol::kCount);
        // Every value is the row number taken modulo a small count, so rows repeat in cycles. For
        // r = 27 the row gets number "00027", call "EA7XB27", time "03:27", date "2026/04/28",
        // band "20M" (27 % 8 = 3) and mode "RTTY" (27 % 4 = 3).
        row[0] = QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0'));
        row[1] = QStringLiteral("EA%1X%2").arg(r % 10).arg(QChar(u'A' + r % 26)) + QString::number(r % 997);
        row[2] = QStringLiteral("%1:%2").arg(r % 24, 2, 10, QLatin1Char('0')).arg(r % 60, 2, 10, QLatin1Char('0'));
        row[3] = QStringLiteral("2026/%1/%2").arg(1 + r % 12, 2, 10, QLatin1Char('0')).arg(1 + r % 28, 2, 10, QLatin1Char('0'));
        // Values that repeat across rows are interned; per-row values such as the call and number
        // are stored as built.
        row[4] = StringGrid::intern(QString::fromLatin1(bands[r % 8]));
        row[5] = StringGrid::intern(QString::fromLatin1(modes[r % 4]));
        row[6] = row[7] = StringGrid::intern(QStringLiteral("59"));
        row[8] = QStringLiteral("Spain");
        row[9] = StringGrid::intern(QStringLiteral("EU"));
        row[10] = StringGrid::intern(QStringLiteral("14"));
        row[11] = StringGrid::intern(QStringLiteral("37"));
        row[12] = QStringLiteral("EA4ABC");
        row[13] = QString::number(1700000000 + r);
        for (int c : {14, 15, 17, 18})
            row[size_t(c)] = StringGrid::intern(QStringLiteral("N"));
        row[19] = QStringLiteral("Operador %1").arg(r);
        row[24] = QStringLiteral("IN80DK");
        row[27] = QStringLiteral("Comentario del contacto %1").arg(r);
        row[29] = QString::number(14000 + r % 350);
        g.setRowCells(r, std::move(row));
    }
    g.setCell(0, contacts + 1, QStringLiteral(">>"));
}

// The prefix lines that score the contest log.
inline QStringList contestPrefixLines()
{
    return {"Spain:14:37:EU:40.4:3.7:-1:EA:EA;", "Spain:14:37:EU:40.4:3.7:-1:EA:EB;",
            "Canary:33:36:AF:28.3:15.8:0:EA8:EA8;", "USA:5:8:NA:37:91:5:K:W;",
            "USA:5:8:NA:37:91:5:K:K;", "Germany:14:28:EU:51:-10:-1:DL:DL;",
            "Australia:30:59:OC:-25:-135:-10:VK:VK;", "Japan:25:45:AS:36:-138:-9:JA:JA;",
            "France:14:27:EU:46:-2:-1:F:F;", "Italy:15:28:EU:42:-12:-1:I:I;"};
}

inline void fillContestLog(zvk::StringGrid &log, int contacts, const zvk::ReferenceTables &prefixes)
{
    namespace logcol = zvk::logcol;
    const QStringList pre = {"EA1", "EA4", "EB7", "EA8", "W1", "W6", "K2", "DL", "VK2", "JA1", "F", "I"};
    const QStringList bands = {"160M", "80M", "40M", "20M", "15M", "10M"};
    const QStringList provinces = {"MU", "BA", "M", "B", "V", "SE", "O", "LU", "PO", "Z"};
    log.setColCount(logcol::kCount);
    log.setRowCount(contacts + 2);
    for (int c = 0; c < logcol::kCount; ++c)
        log.setCell(c, 0, logcol::titles()[c]);
    QRandomGenerator rng(2026);
    for (int r = 1; r <= contacts; ++r) {
        // The draws for each row come in a fixed order (prefix, three letters, day, band,
        // province), so changing or reordering any of them changes every later row. A call is a
        // prefix plus three letters, e.g. "EB7" + "QRM".
        QString call = pre.at(rng.bounded(pre.size()));
        for (int k = 0; k < 3; ++k)
            call += QChar(u'A' + rng.bounded(26));
        log.setCell(logcol::Numeral, r, QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0')));
        log.setCell(logcol::Distintivo, r, call);
        // bounded(2) gives 0 or 1, so the date is always 2026/05/01 or 2026/05/02.
        log.setCell(logcol::Fecha, r, QStringLiteral("2026/05/0%1").arg(1 + rng.bounded(2)));
        log.setCell(logcol::Banda, r, zvk::StringGrid::intern(bands.at(rng.bounded(bands.size()))));
        // The received report carries the province exchange, e.g. "59 MU".
        log.setCell(logcol::RstR, r, QStringLiteral("59 ") + provinces.at(rng.bounded(provinces.size())));
        log.setCell(logcol::DXCC, r, prefixes.damedatosindi(call).dxcc);
    }
    log.setCell(0, contacts + 1, QStringLiteral(">>"));
}

} // namespace zvkbench
