// zvk-tool qsl-card and mail-card over a program folder with a log book, printqsl.prt and
// config.ini; the mail goes to an SMTP server on 127.0.0.1.
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook_config.h"
#include "platform/data_folder.h"
#include "platform/ini_file.h"
#include "printing/qsl/qsl_card.h"
#include "printing/qsl/qsl_settings.h"
#include "smtp_peer.h"
#include "support/run_tool.h"
#include "support/source_paths.h"

#include <QDir>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace zvk;

namespace {

class QslTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The logs folder must exist before the log book and its grid are saved into it.
        QDir(dir.path()).mkdir("logs");
        ExpeditionSettings s;
        s.nombre = "DIA";
        s.concurso = "No";
        LogBookConfig cfg;
        cfg.create(s, defaultBands(), defaultModes(), 0);
        cfg.setPath(dir.file("logs/DIA.zde"));
        ASSERT_TRUE(cfg.save());
        // Four rows. Only rows 1 and 2 receive contact data.
        StringGrid g(logcol::kCount, 4);
        for (int r = 1; r <= 2; ++r) {
            // arg(r + 6) numbers the rows "00007" and "00008", which are the numbers the tool is
            // given as "7" and "8".
            g.setCell(logcol::Numeral, r, QStringLiteral("0000%1").arg(r + 6));
            g.setCell(logcol::Distintivo, r, r == 1 ? "EA4XYZ" : "DL1ABC");
            g.setCell(logcol::UTC, r, "12:34");
            g.setCell(logcol::Fecha, r, "2024/05/06");
            g.setCell(logcol::Banda, r, "20M");
            g.setCell(logcol::Modo, r, "SSB");
            g.setCell(logcol::RstE, r, "59");
            g.setCell(logcol::Operador, r, "Pepe");
            g.setCell(logcol::QslEnv, r, "N");
            g.setCell(logcol::Email, r, "dx@example.org");
        }
        // Row 3 gets only a marker in its first column, so it holds no contact.
        g.setCell(0, 3, ">>");
        ASSERT_TRUE(gridfile::save(g, dir.file("logs/DIA.zvd")));

        qsl::QslSettings q;
        // Only the own call and the worked call are shown, each at its vertical and horizontal
        // place.
        q.fixed[qsl::MiIndicativo] = qsl::FieldPlace{"20", "40", true};
        q.fixed[qsl::Para] = qsl::FieldPlace{"200", "300", true};
        // The closing writer with the window flag produces the full 74-line form.
        ASSERT_TRUE(qsl::writeFile(dir.file("printqsl.prt"), q, qsl::Writer::CierreDisenador, true));
        key("Callsign", "EA1OWN");
    }
    // Writes one key into section "section 1" of config.ini, which the tool reads for the own call
    // and the SMTP account.
    void key(const char *k, const QString &v)
    {
        IniFile(dir.file("config.ini"), false).write("section 1", QString::fromLatin1(k), v);
    }
    QString zde() const { return dir.file("logs/DIA.zde"); }

    zvktest::TempFolder dir;
};

// "7" selects the first contact by its number. The .jpg target gets the mail picture at 1654×1063
// pixels and the .pdf target the printed card, with nothing on stdout.
TEST_F(QslTool, CardAsMailPictureAndAsPrintedPdf)
{
    auto r = zvktest::runTool({"qsl-card", zde(), "7", dir.file("c.jpg")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    // QImageReader takes the size from the image header without decoding the picture.
    EXPECT_EQ(QImageReader(dir.file("c.jpg")).size(), QSize(1654, 1063));

    r = zvktest::runTool({"qsl-card", zde(), "8", dir.file("c.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QProcess info;
    info.start("pdfinfo", {dir.file("c.pdf")});
    info.waitForFinished(60000);
    const QString i = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(i.contains(QRegularExpression("Pages:\\s+1\\n")));
    // pdfinfo may print fractional points, so the pattern allows two widths and an optional
    // fraction on both sides.
    EXPECT_TRUE(i.contains(QRegularExpression("Page size:\\s+39[67](\\.\\d+)? x 255(\\.\\d+)? pts"))) << i.toStdString();
    QProcess text;
    text.start("pdftotext", {dir.file("c.pdf"), "-"});
    text.waitForFinished(60000);
    const QString t = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(t.contains("DL1ABC"));
    EXPECT_TRUE(t.contains("EA1OWN"));

    // Number 99 names no contact and exits with 1, while a .png target exits with 2.
    EXPECT_EQ(zvktest::runTool({"qsl-card", zde(), "99", dir.file("x.jpg")}).exitCode, 1);
    EXPECT_EQ(zvktest::runTool({"qsl-card", zde(), "7", dir.file("x.png")}).exitCode, 2);
}

// Starts from the shipped printqsl.prt, adds a name to contact 8, prints it, and reads each word's
// box back from pdftotext -bbox.
TEST_F(QslTool, ShippedSettingsPrintEveryFieldOfTheContactApart)
{
    // A first start: the folder gets the shipped printqsl.prt.
    QFile::remove(dir.file("printqsl.prt"));
    ASSERT_TRUE(DataFolder(dir.path()).prepare(zvktest::sourceData()));
    ASSERT_TRUE(QFile::exists(dir.file("printqsl.prt")));
    EXPECT_FALSE(qsl::readFile(dir.file("printqsl.prt")).damaged());
    StringGrid g(logcol::kCount, 2);
    // Reloads the saved grid so only the name in row 2 changes when it is stored again.
    ASSERT_TRUE(gridfile::load(g, dir.file("logs/DIA.zvd")).ok());
    g.setCell(logcol::Nombre, 2, "JUAN");
    ASSERT_TRUE(gridfile::save(g, dir.file("logs/DIA.zvd")));
    ASSERT_TRUE(dir.read("logs/DIA.zvd").contains("JUAN")) << dir.read("logs/DIA.zvd").toStdString();

    const auto r = zvktest::runTool({"qsl-card", zde(), "8", dir.file("c.pdf")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("printqsl")) << r.err.toStdString(); // the shipped file is sound
    QProcess text;
    text.start("pdftotext", {"-bbox", dir.file("c.pdf"), "-"});
    text.waitForFinished(60000);
    const QString bbox = QString::fromUtf8(text.readAllStandardOutput());
    // The page element gives the paper size against which every word box is checked.
    const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    const auto page = pageRe.match(bbox);
    ASSERT_TRUE(page.hasMatch()) << bbox.toStdString();
    const QRectF paper(0, 0, page.captured(1).toDouble(), page.captured(2).toDouble());
    std::vector<std::pair<QString, QRectF>> words;
    // Captures xMin, yMin, xMax, yMax and the text of each word element.
    const QRegularExpression wordRe(QStringLiteral(
        "xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<"));
    for (auto it = wordRe.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        words.emplace_back(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    // Own call, call, date, time, band, mode, RST, name, TNX and PSE: each once, on the
    // card, none over another.
    const QStringList expected = {"EA1OWN", "DL1ABC", "2024/05/06", "12:34", "20M", "SSB", "59", "JUAN", "TNX", "PSE"};
    // Exactly ten words means nothing else was printed and no value was split into two words.
    ASSERT_EQ(words.size(), size_t(expected.size())) << bbox.toStdString();
    for (const QString &w : expected) {
        const auto found = std::find_if(words.begin(), words.end(), [&](const auto &x) { return x.first == w; });
        ASSERT_NE(found, words.end()) << w.toStdString();
        EXPECT_TRUE(paper.contains(found->second)) << w.toStdString();
        EXPECT_GE(found->second.height(), 9.0) << w.toStdString(); // readable: 10 pt and up
    }
    // Each pair is compared once (i < j).
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
            EXPECT_FALSE(words[i].second.intersects(words[j].second))
                << words[i].first.toStdString() << " over " << words[j].first.toStdString();
}

TEST_F(QslTool, DamagedSettingsFileIsNamedAndTheCardStillDrawn)
{
    // Three lines with a non-numeric second line: the file is damaged but still readable.
    dir.write("printqsl.prt", "10\r\nabc\r\n-1\r\n");
    const auto r = zvktest::runTool({"qsl-card", zde(), "7", dir.file("c.jpg")});
    // Damage is reported on stderr but is not a failure, so the exit code stays 0.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(dir.file("printqsl.prt"))) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file("c.jpg")));
}

TEST_F(QslTool, BlankCardIsNotMailed)
{
    qsl::QslSettings q;
    // Default settings with a picture path that does not exist give no picture and no shown field,
    // so the card is blank.
    q.picture = dir.file("missing.jpg");
    ASSERT_TRUE(qsl::writeFile(dir.file("printqsl.prt"), q, qsl::Writer::Guardar, false));
    const QByteArray before = dir.read("logs/DIA.zvd");
    const auto r = zvktest::runTool({"mail-card", zde(), "7"});
    // Refused before any sending: exit 1 with kBlankCard on stdout, and the grid file stays
    // byte-identical.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QStringLiteral("failed: ") + QString::fromUtf8(qsl::kBlankCard) + "\n");
    EXPECT_EQ(dir.read("logs/DIA.zvd"), before);
}

TEST_F(QslTool, MailMarksTheContactOnlyWhenSent)
{
    // A STARTTLS server; a port above 0 shows it started.
    zvktest::SmtpPeer peer("starttls");
    ASSERT_GT(peer.port(), 0);
    const QByteArray before = dir.read("logs/DIA.zvd");

    auto r = zvktest::runTool({"mail-card", zde(), "7"});
    // With no SMTP keys the tool fails before any connection is made.
    EXPECT_EQ(r.out, QStringLiteral("failed: La configuración SMTP está incompleta...\n"));

    key("SMTP", "127.0.0.1");
    key("PuertoSMTP", QString::number(peer.port()));
    key("CorreoSMTP", "user@example.org");
    key("PasswordSMTP", "bad-password");
    // The server's certificate is made by the test, so it is given as the CA to trust.
    key("SMTPCertificadoCA", peer.cert());
    r = zvktest::runTool({"mail-card", zde(), "7"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.startsWith("failed: ")) << r.out.toStdString();
    // The refused password must not be echoed on either stream.
    EXPECT_FALSE(r.out.contains("bad-password"));
    EXPECT_FALSE(r.err.contains("bad-password"));
    EXPECT_EQ(dir.read("logs/DIA.zvd"), before);

    key("PasswordSMTP", "s3cret");
    r = zvktest::runTool({"mail-card", zde(), "7"});
    EXPECT_EQ(r.out, "sent\n") << r.err.toStdString();
    // received(1) checks that the server stored the first mail.
    EXPECT_TRUE(peer.received(1));
    StringGrid g;
    ASSERT_TRUE(gridfile::load(g, dir.file("logs/DIA.zvd")).ok());
    // Contact 7 in row 1 is marked sent by Email, while row 2 keeps "N".
    EXPECT_EQ(g.cell(logcol::QslEnv, 1), "Y");
    EXPECT_EQ(g.cell(logcol::QslVia, 1), "Email");
    EXPECT_EQ(g.cell(logcol::QslEnv, 2), "N"); // the other contact untouched
}

} // namespace
