#pragma once
// Logs and label queues the printing tests share, and the poppler and unrtf readers
// that check what the printing wrote.
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_config.h"
#include "platform/string_grid.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <vector>

namespace zvktest {

// One contact of a test log: call, date, time, band, mode, sent report, operator,
// QSL received flag and QSL route.
struct TestContact
{
    QString call, date = QStringLiteral("2024/03/05"), time = QStringLiteral("14:07"),
            band = QStringLiteral("20M"), mode = QStringLiteral("SSB"), rst = QStringLiteral("59"),
            op = QStringLiteral("EA4OP"), qslRec = QStringLiteral("N"), via = QString();
};

// A log grid: the title row, the contacts numbered from 1, the entry row.
inline std::unique_ptr<zvk::StringGrid> testLog(const std::vector<TestContact> &contacts)
{
    auto g = std::make_unique<zvk::StringGrid>(zvk::logcol::kCount, int(contacts.size()) + 2);
    for (int c = 0; c < zvk::logcol::kCount; ++c)
        g->setCell(c, 0, zvk::logcol::titles().at(c));
    for (int i = 0; i < int(contacts.size()); ++i) {
        const TestContact &t = contacts[size_t(i)];
        const int r = i + 1;
        g->setCell(zvk::logcol::Numeral, r, QStringLiteral("%1").arg(r, 5, 10, QChar(u'0')));
        g->setCell(zvk::logcol::Distintivo, r, t.call);
        g->setCell(zvk::logcol::Fecha, r, t.date);
        g->setCell(zvk::logcol::UTC, r, t.time);
        g->setCell(zvk::logcol::Banda, r, t.band);
        g->setCell(zvk::logcol::Modo, r, t.mode);
        g->setCell(zvk::logcol::RstE, r, t.rst);
        g->setCell(zvk::logcol::Operador, r, t.op);
        g->setCell(zvk::logcol::QslRec, r, t.qslRec);
        g->setCell(zvk::logcol::QslInfo, r, t.via);
    }
    g->setCell(0, int(contacts.size()) + 1, QStringLiteral(">>"));
    return g;
}

// Writes NAME.zde and NAME.zvd into logsDir and returns the .zde path.
inline QString writeTestLogBook(const QString &logsDir, const QString &name, const QString &call,
                                const std::vector<TestContact> &contacts)
{
    QDir().mkpath(logsDir);
    zvk::ExpeditionSettings s;
    s.nombre = name;
    s.indicativo = call;
    s.concurso = QStringLiteral("No");
    zvk::LogBookConfig cfg;
    cfg.create(s, zvk::defaultBands(), zvk::defaultModes(), 0);
    cfg.setPath(logsDir + u'/' + name + QStringLiteral(".zde"));
    cfg.save();
    zvk::gridfile::save(*testLog(contacts), cfg.rutazvd());
    return cfg.path();
}

// A word of a PDF page as `pdftotext -bbox` gives it (points from the page's top-left).
struct PdfWord
{
    int page = 0; // 0-based
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

inline std::vector<PdfWord> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfWord> words;
    int page = -1;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(), text});
    }
    return words;
}

// Tenths of a millimetre as PDF points.
inline double unitsToPoints(double units)
{
    return units * 72.0 / 254.0;
}

// The text lines `unrtf --text` reads from an RTF file (its "###" comments and the rule
// it prints before the text left out), runs of blanks made one blank, as unrtf does.
inline QStringList unrtfLines(const QString &rtf)
{
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), rtf});
    p.waitForFinished(60000);
    // unrtf writes the document's code-page bytes as they are.
    const QByteArray raw = p.readAllStandardOutput();
    QStringList lines = QString::fromLatin1(raw).split(u'\n');
    QStringList out;
    bool started = false;
    for (QString l : lines) {
        if (l.startsWith(QStringLiteral("###")))
            continue;
        if (!started) {
            if (l.startsWith(QStringLiteral("-----------------")))
                started = true;
            continue;
        }
        out << l.simplified();
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace zvktest
