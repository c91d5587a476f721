#include "core/windows/column_chooser_window.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QStringList>

// Columns fitted together get what each column gets when every one of its texts is
// measured: the widest text's width plus 16, whatever the texts and their order (widths
// growing down the column, many texts sharing buffers, kerned pairs, other scripts,
// controls, an empty column, a column the grid does not have).
TEST(ColumnFitting, ColumnsFittedTogetherAsIfEveryTextWereMeasured)
{
    // A large grid is read in slices side by side; the widest text may be in any of
    // them, and be one with letters beyond Latin-1 (Polish names).
    for (const int kRows : {3000, 50000}) {
        SCOPED_TRACE(kRows);
        constexpr int kCols = 8;
        zvk::StringGrid g(kCols, kRows);
        QStringList shared;
        for (int i = 0; i < 1500; ++i)
            shared << QStringLiteral("País %1").arg(i * 7);
        shared << QStringLiteral("España") << QStringLiteral("Ελλάδα") << QStringLiteral("日本")
               << QStringLiteral("a\tb") << QStringLiteral("AVAVAVAV") << QStringLiteral("WWWWWW");
        const QStringList calls = {"EA4ABC", "W1AW", "AVAVAV", "iiiiiiiii", "To", "Ty", "T.", "LY/EA4ABC/P"};
        QRandomGenerator rng(5);
        for (int r = 0; r < kRows; ++r) {
            g.setCell(0, r, QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0')));
            g.setCell(1, r, calls[int(rng.bounded(calls.size()))]);
            g.setCell(2, r, QString(1 + r / (kRows / 60), QLatin1Char('m'))); // ever wider down the column
            g.setCell(3, r, shared[int(rng.bounded(shared.size()))]);
            if (r % 7 == 0) // the same texts in buffers of their own
                g.setCell(3, r, QString(shared[int(rng.bounded(shared.size()))].constData()));
            g.setCell(5, r, r == kRows / 2 ? QStringLiteral("Comentario mucho más largo que los demás") : QStringLiteral("ok"));
            if (r == kRows * 3 / 4)
                g.setCell(7, r, QStringLiteral("Łęczyca Łódź Świętokrzyskie"));
            else if (r % 5 == 0)
                g.setCell(7, r, QStringLiteral("Ślęża"));
            g.setCell(6, r, QString(kRows - r > 40 ? 1 : 40 - (kRows - r), QChar(u'W')));
        }
        const std::vector<int> columns = {0, 1, 2, 3, 4, 5, 6, 7, 40};
        for (const QFont &font : {QFont(), QFont(QStringLiteral("Courier"), 12)}) {
            const QFontMetrics fm(font);
            const std::vector<int> widths = zvk::fittedColWidths(g, font, columns);
            ASSERT_EQ(widths.size(), columns.size());
            for (size_t k = 0; k < columns.size(); ++k) {
                int widest = 0;
                for (int r = 0; r < kRows; ++r)
                    widest = std::max(widest, fm.horizontalAdvance(g.cell(columns[k], r)));
                EXPECT_EQ(widths[k], widest + 16) << "column " << columns[k];
                EXPECT_EQ(zvk::fittedColWidth(g, font, columns[k]), widest + 16) << "column " << columns[k];
            }
        }
    }
}
