// Backup archives: written with libzip, checked by unzip -t / Python's zipfile; restored
// only as bare log-book files, sizes checked, pairs moved together.
#include "core/grid_file.h"
#include "core/log_columns.h"
#include "core/logbook.h"
#include "core/logbook_config.h"
#include "exchange/backup_archive.h"
#include "support/logbook_fixtures.h"
#include "support/python_peer.h"
#include "support/qt_printers.h"
#include "support/run_tool.h"
#include "support/spanish_text.h"
#include "support/temp_folder.h"
#include "support/source_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvk;
using zvktest::TempFolder;

namespace {

using zvktest::kPython;

// Runs a program; its exit code and standard output.
std::pair<int, QString> run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

void makeZip(const QString &out, const QStringList &specs)
{
    const auto r = run(kPython, QStringList{zvktest::testsPath("/exchange/zip_maker.py"), out} + specs);
    ASSERT_EQ(r.first, 0) << r.second.toStdString();
}

// The archive's test by an independent reader: unzip -t when installed, else zipfile.
void expectSoundArchive(const QString &zip)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const auto r = unzip.isEmpty()
        ? run(kPython, {"-c", "import sys,zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)", zip})
        : run(unzip, {"-t", zip});
    EXPECT_EQ(r.first, 0) << r.second.toStdString();
}

// Names and method of the archive's entries as Python's zipfile lists them.
QString listing(const QString &zip)
{
    return run(kPython, {"-c",
                         "import sys,zipfile\n"
                         "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, i.compress_type, i.file_size)",
                         zip})
        .second;
}

class Backups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkdir("logs");
        QDir(dir.path()).mkdir("other");
    }
    QString logs(const QString &name = QString()) const { return dir.file("logs/" + name); }
    QStringList logsFiles() const { return QDir(logs()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    TempFolder dir;
};

TEST_F(Backups, ArchiveHoldsEveryLogBookFileUnderItsBareNameDeflated)
{
    dir.write("logs/DIA.zde", "DIA\r\nMADRID\r\n");
    dir.write("logs/DIA.zvd", QByteArray(5000, 'x'));
    dir.write("logs/OTRO.zde", "OTRO\r\n");
    dir.write("logs/OTRO.zvd", "grid");
    dir.write("logs/notes.txt", "not a log book");
    const auto r = backup::createArchive(logs(), dir.file("out.csz"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.added, QStringList({"DIA.zde", "DIA.zvd", "OTRO.zde", "OTRO.zvd"}));
    expectSoundArchive(dir.file("out.csz"));
    EXPECT_EQ(listing(dir.file("out.csz")),
              "DIA.zde 8 13\nDIA.zvd 8 5000\nOTRO.zde 8 6\nOTRO.zvd 8 4\n"); // 8: deflate
    EXPECT_FALSE(QFile::exists(dir.file("out.csz.part")));
}

// A backup that cannot be written says why in Spanish (libzip's own text, "Failure to
// create temporary file: No such file or directory", stays out), and leaves nothing behind.
TEST_F(Backups, AFailedBackupSaysWhyInSpanish)
{
    dir.write("logs/DIA.zde", "DIA\r\n");
    dir.write("logs/DIA.zvd", "grid");
    QDir(dir.path()).mkpath("ocupado.csz.part"); // where the archive is written first
    QDir(dir.path()).mkpath("carpeta.csz");      // a folder where the archive should go
    const struct
    {
        QString archive;
        QString text; // the whole text, or empty where only its language is checked
    } cases[] = {
        {dir.file("falta/copia.csz"),
         QStringLiteral("no existe la carpeta %1").arg(QDir::toNativeSeparators(dir.file("falta")))},
        {dir.file("ocupado.csz"), {}},
        {dir.file("carpeta.csz"), {}},
    };
    for (const auto &c : cases) {
        const auto r = backup::createArchive(logs(), c.archive);
        EXPECT_FALSE(r.ok) << c.archive.toStdString();
        EXPECT_FALSE(r.errorText.isEmpty()) << c.archive.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(r.errorText, c.text);
        }
        EXPECT_TRUE(zvktest::englishWords(r.errorText).isEmpty()) << r.errorText.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.file("falta")));
    EXPECT_FALSE(QFileInfo(dir.file("carpeta.csz.part")).exists());
}

TEST_F(Backups, RoundTripRestoresTheFilesAndLeavesOthersAlone)
{
    dir.write("logs/DIA.zde", "DIA\r\n");
    dir.write("logs/DIA.zvd", QByteArray("\x01\x02grid\xe1", 7));
    ASSERT_TRUE(backup::createArchive(logs(), dir.file("out.csz")).ok);
    dir.write("logs/DIA.zvd", "changed since");
    dir.write("logs/KEEP.zde", "kept");
    const auto r = backup::restoreArchive(dir.file("out.csz"), logs());
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.restored, QStringList({"DIA.zde", "DIA.zvd"}));
    EXPECT_TRUE(r.refused.isEmpty());
    EXPECT_EQ(dir.read("logs/DIA.zvd"), QByteArray("\x01\x02grid\xe1", 7));
    EXPECT_EQ(dir.read("logs/KEEP.zde"), "kept");
    EXPECT_EQ(logsFiles(), QStringList({"DIA.zde", "DIA.zvd", "KEEP.zde"})); // no staging left
}

TEST_F(Backups, UnsafeEntriesAreRefusedAndNothingIsWrittenForThem)
{
    struct Case
    {
        QString entry;
        QString name;
        QString reason;
    };
    const Case cases[] = {
        {"../x.zde=evil", "../x.zde", "not-a-log-book-file"},
        {"/tmp/x.zde=evil", "/tmp/x.zde", "not-a-log-book-file"},
        {"sub/x.zde=evil", "sub/x.zde", "not-a-log-book-file"},
        {"..\\x.zvd=evil", "..\\x.zvd", "not-a-log-book-file"},
        {"x.exe=evil", "x.exe", "not-a-log-book-file"},
        {".zde=evil", ".zde", "not-a-log-book-file"},
        {"link:x.zde=../../other/target", "x.zde", "link"},
        {"folder:x.zde=", "x.zde", "folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        const QString zip = dir.file("bad.csz");
        QFile::remove(zip);
        makeZip(zip, {c.entry});
        const auto r = backup::restoreArchive(zip, logs());
        EXPECT_TRUE(r.restored.isEmpty());
        ASSERT_EQ(r.refused.size(), 1);
        EXPECT_EQ(r.refused[0].name, c.name);
        EXPECT_EQ(r.refused[0].reason, c.reason);
        EXPECT_TRUE(logsFiles().isEmpty()) << logsFiles().join(",").toStdString();
        EXPECT_TRUE(QDir(dir.file("other")).isEmpty());
        EXPECT_FALSE(QFile::exists(dir.file("x.zde")));
    }
}

TEST_F(Backups, EntriesWithoutAFileTypeAreFilesAndRestored)
{
    // zipfile.writestr(name, text) gives the entry a Unix mode of 0600 and no file type,
    // as several other writers do; only real links (and folders) are left out.
    makeZip(dir.file("python.csz"), {"writestr:DIA.zde=cfg", "writestr:DIA.zvd=grid\r\n", "writestr:OTRO.zde=otro",
                                     "link:OTRO.zvd=/etc/passwd"});
    const auto r = backup::restoreArchive(dir.file("python.csz"), logs());
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.restored, QStringList({"DIA.zde", "DIA.zvd"}));
    ASSERT_EQ(r.refused.size(), 2);
    EXPECT_EQ(r.refused[0].name, "OTRO.zvd");
    EXPECT_EQ(r.refused[0].reason, "link");
    EXPECT_EQ(r.refused[1].reason, "pair-refused");
    EXPECT_EQ(dir.read("logs/DIA.zde"), "cfg");
    EXPECT_EQ(dir.read("logs/DIA.zvd"), "grid\r\n");
    EXPECT_EQ(logsFiles(), QStringList({"DIA.zde", "DIA.zvd"}));
}

TEST_F(Backups, UnwritableFolderIsToldAsTheFolders)
{
    makeZip(dir.file("good.csz"), {"writestr:DIA.zde=cfg"});
    dir.write("afile", "not a folder");
    // A folder that cannot be made; and, for a user the permissions hold for, a folder
    // that cannot be written.
    QStringList targets = {dir.file("afile"), dir.file("afile/logs")};
    QDir(dir.path()).mkdir("readonly");
    if (QFile::setPermissions(dir.file("readonly"), QFile::ReadOwner | QFile::ExeOwner) && geteuid() != 0)
        targets << dir.file("readonly");
    for (const QString &target : targets) {
        SCOPED_TRACE(target.toStdString());
        const auto r = backup::restoreArchive(dir.file("good.csz"), target);
        EXPECT_TRUE(r.folderFailed);
        EXPECT_TRUE(r.error.contains(target)) << r.error.toStdString();
        EXPECT_TRUE(r.restored.isEmpty());
        const auto tool = zvktest::runTool({"restore", dir.file("good.csz"), target});
        EXPECT_EQ(tool.exitCode, 1);
        EXPECT_TRUE(tool.err.startsWith("cannot write into " + target + ": ")) << tool.err.toStdString();
    }
    QFile::setPermissions(dir.file("readonly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dir.read("afile"), "not a folder");

    // A broken archive is still the archive's fault.
    dir.write("broken.csz", "PK\x03\x04 this is no archive");
    const auto r = backup::restoreArchive(dir.file("broken.csz"), logs());
    EXPECT_FALSE(r.folderFailed);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST_F(Backups, OversizedEntryIsRefusedBeforeExtraction)
{
    makeZip(dir.file("bomb.csz"), {"zeros:BOMB.zvd=3000000", "BOMB.zde=cfg", "OK.zde=fine"});
    backup::Limits limits;
    limits.maxEntryBytes = 1000000;
    const auto r = backup::restoreArchive(dir.file("bomb.csz"), logs(), limits);
    EXPECT_EQ(r.restored, QStringList({"OK.zde"}));
    ASSERT_EQ(r.refused.size(), 2);
    EXPECT_EQ(r.refused[0].name, "BOMB.zvd");
    EXPECT_EQ(r.refused[0].reason, "too-large");
    // Its pair is not restored by halves.
    EXPECT_EQ(r.refused[1].name, "BOMB.zde");
    EXPECT_EQ(r.refused[1].reason, "pair-refused");
    EXPECT_EQ(logsFiles(), QStringList({"OK.zde"}));

    limits = {};
    limits.maxTotalBytes = 2000000;
    const auto total = backup::restoreArchive(dir.file("bomb.csz"), logs(), limits);
    ASSERT_FALSE(total.refused.isEmpty());
    EXPECT_EQ(total.refused[0].reason, "too-large");
}

// A ZIP bomb: entries that unpack to hundreds of megabytes of zeros from a few hundred
// kilobytes. Each is refused before anything is written, whatever room the limits leave;
// a real grid file of that size (packed 5 to 15 times) is restored.
TEST_F(Backups, ZipBombIsRefusedByItsPackingBeforeAnythingIsWritten)
{
    QStringList specs;
    for (const char *name : {"A", "B", "C"})
        specs << QStringLiteral("zeros:%1.zvd=60000000").arg(QLatin1String(name));
    // A grid file of some 3 MB that packs as real ones do.
    QByteArray grid;
    for (int i = 0; grid.size() < 3000000; ++i)
        grid += QByteArray::number(i * 7919 % 100003) + "\r\nEA" + QByteArray::number(i % 10) + char('A' + i % 26)
                + char('A' + i * 7 % 26) + "\r\n";
    dir.write("grid.txt", grid);
    makeZip(dir.file("bomb.csz"), specs << "REAL.zde=cfg");
    ASSERT_EQ(run(kPython, {"-c",
                            "import sys,zipfile\n"
                            "with zipfile.ZipFile(sys.argv[1], 'a', zipfile.ZIP_DEFLATED) as z: z.write(sys.argv[2], 'REAL.zvd')",
                            dir.file("bomb.csz"), dir.file("grid.txt")})
                  .first,
              0);
    ASSERT_LT(QFileInfo(dir.file("bomb.csz")).size(), 3000000);
    const auto r = backup::restoreArchive(dir.file("bomb.csz"), logs());
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.restored, QStringList({"REAL.zde", "REAL.zvd"}));
    ASSERT_EQ(r.refused.size(), 3);
    for (const backup::Refusal &f : r.refused) {
        EXPECT_EQ(f.reason, "too-compressed");
        EXPECT_EQ(f.text(), QString::fromUtf8("comprimido mucho más que cualquier libro de guardia (posible bomba ZIP)"));
    }
    EXPECT_EQ(logsFiles(), QStringList({"REAL.zde", "REAL.zvd"}));
    EXPECT_EQ(dir.read("logs/REAL.zvd"), grid);

    // A configuration file is a few lines: a large one is no log book's.
    makeZip(dir.file("cfg.csz"), {"zeros:BIG.zde=5000000"});
    const auto cfg = backup::restoreArchive(dir.file("cfg.csz"), logs());
    ASSERT_EQ(cfg.refused.size(), 1);
    EXPECT_EQ(cfg.refused[0].reason, "too-large");
}

// A name written twice: the archive is read, the first entry of the name restored and the
// later one told; it does not spoil the other file of its log book.
TEST_F(Backups, RepeatedNameTakesTheFirstEntry)
{
    makeZip(dir.file("twice.csz"), {"DIA.zde=primero", "DIA.zvd=grid", "DIA.zde=segundo", "OTRO.zde=otro"});
    const auto r = backup::restoreArchive(dir.file("twice.csz"), logs());
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.restored, QStringList({"DIA.zde", "DIA.zvd", "OTRO.zde"}));
    ASSERT_EQ(r.refused.size(), 1);
    EXPECT_EQ(r.refused[0].name, "DIA.zde");
    EXPECT_EQ(r.refused[0].reason, "duplicate");
    EXPECT_EQ(dir.read("logs/DIA.zde"), "primero");
    EXPECT_EQ(dir.read("logs/DIA.zvd"), "grid");
}

// Names holding control or format characters, however the archive encodes them, are
// never written: shown with '?' for each such character.
TEST_F(Backups, NamesWithControlCharactersAreRefused)
{
    struct Case
    {
        const char *entry; // zip_maker's esc: form
        const char *shown;
        const char *reason;
    } cases[] = {
        {"esc:A\\x01B.zde=x", "A?B.zde", "control-characters"},   // stored as a raw byte
        {"esc:A\\x7fB.zde=x", "A?B.zde", "control-characters"},   // DEL
        {"esc:A\\tB.zvd=x", "A?B.zvd", "control-characters"},
        {"esc:A\\x85B.zde=x", "A?B.zde", "not-a-log-book-file"},  // a C1 control, in UTF-8
        {"esc:A\\u202eB.zde=x", "A?B.zde", "not-a-log-book-file"}, // a direction override
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        const QString zip = dir.file("ctl.csz");
        QFile::remove(zip);
        makeZip(zip, {c.entry, "BUENO.zde=ok"});
        const auto r = backup::restoreArchive(zip, logs());
        EXPECT_EQ(r.restored, QStringList({"BUENO.zde"}));
        ASSERT_EQ(r.refused.size(), 1);
        EXPECT_EQ(r.refused[0].name, c.shown);
        EXPECT_EQ(r.refused[0].reason, c.reason);
        EXPECT_EQ(logsFiles(), QStringList({"BUENO.zde"}));
    }
    const backup::Refusal refusal{"x", "control-characters"};
    EXPECT_EQ(refusal.text(), "nombre con caracteres de control");
}

TEST_F(Backups, BrokenArchiveRestoresNothing)
{
    dir.write("broken.csz", "PK\x03\x04 this is no archive");
    dir.write("logs/DIA.zde", "old");
    const auto r = backup::restoreArchive(dir.file("broken.csz"), logs());
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(r.errorText.isEmpty());
    EXPECT_TRUE(r.restored.isEmpty());
    EXPECT_EQ(dir.read("logs/DIA.zde"), "old");
    EXPECT_EQ(logsFiles(), QStringList({"DIA.zde"}));
}

TEST_F(Backups, PairThatCannotBeMovedKeepsTheOldPair)
{
    // The second file of the pair is missing from the staging folder: its move fails, the
    // first is taken out again and the old pair put back.
    dir.write("logs/DIA.zde", "old cfg");
    dir.write("logs/DIA.zvd", "old grid");
    QDir(dir.path()).mkdir("staging");
    dir.write("staging/DIA.zde", "new cfg");
    dir.write("staging/OTRO.zde", "otro");
    QStringList failed;
    const QStringList moved =
        backup::moveLogBookFiles(dir.file("staging"), {"DIA.zde", "DIA.zvd", "OTRO.zde"}, logs(), &failed);
    EXPECT_EQ(moved, QStringList({"OTRO.zde"}));
    EXPECT_EQ(failed, QStringList({"DIA.zde", "DIA.zvd"}));
    EXPECT_EQ(dir.read("logs/DIA.zde"), "old cfg");
    EXPECT_EQ(dir.read("logs/DIA.zvd"), "old grid");
    EXPECT_EQ(dir.read("logs/OTRO.zde"), "otro");
}

TEST_F(Backups, RestoringOverTheOpenLogBookReopensIt)
{
    ASSERT_TRUE(zvktest::writeLogBook(logs("DIA.zde"), {"EA1AAA", "EA2BBB"}));
    ASSERT_TRUE(backup::createArchive(logs(), dir.file("two.csz")).ok);
    ASSERT_TRUE(zvktest::writeLogBook(logs("DIA.zde"), {"EA1AAA", "EA2BBB", "EA3CCC"}));
    LogBook book;
    ASSERT_TRUE(book.open(logs("DIA.zde")).log);
    ASSERT_EQ(book.grid().rowCount(), 5);

    const auto r = backup::restoreArchive(dir.file("two.csz"), logs());
    ASSERT_EQ(r.restored, QStringList({"DIA.zde", "DIA.zvd"}));
    QString error;
    EXPECT_TRUE(backup::reopenIfReplaced(book, logs(), r.restored, &error)) << error.toStdString();
    EXPECT_EQ(book.grid().rowCount(), 4);
    // A save now writes the restored contacts, not the old grid.
    ASSERT_TRUE(book.save());
    StringGrid reread(logcol::kCount, 2);
    ASSERT_TRUE(gridfile::load(reread, logs("DIA.zvd")).ok());
    EXPECT_EQ(reread.rowCount(), 4);

    // Files of other log books leave the open one alone.
    EXPECT_FALSE(backup::reopenIfReplaced(book, logs(), {"OTRO.zde", "OTRO.zvd"}));
}

TEST(BackupNames, LogBookFileNames)
{
    const std::pair<const char *, bool> cases[] = {
        {"DIA.zde", true},       {"DIA 2025.zvd", true}, {"DIA.ZDE", false},   {"DIA.zde.txt", false},
        {"a/DIA.zde", false},    {"a\\DIA.zde", false},  {"../DIA.zde", false}, {"..zde", false},
        {"C:DIA.zde", false},    {".zvd", false},        {"x..y.zde", false},  {"DIA\n.zde", false},
        {"DIA\x7f.zde", false}, {"DIA\u0085.zde", false}, {"DIA\u202e.zde", false}, {"DIA\ufffd.zde", false},
        {"Peña.zde", true},
    };
    for (const auto &[name, ok] : cases)
        EXPECT_EQ(backup::isLogBookFileName(QString::fromUtf8(name)), ok) << name;
}

TEST(BackupNames, DefaultArchiveName)
{
    EXPECT_EQ(backup::defaultArchiveName(QDateTime(QDate(2025, 1, 2), QTime(9, 30, 5))),
              "CopiaSeguridad_02012025_093005.csz");
}

// A restore in two halves: the first checks and writes aside, leaving logs/ as it was
// (what runs beside the window), and tells how far it has gone; the second moves the log
// books into place.
TEST_F(Backups, StagingLeavesTheLogsFolderAloneUntilTheMoves)
{
    dir.write("logs/DIA.zde", "viejo");
    makeZip(dir.file("two.csz"), {"DIA.zde=nuevo", "DIA.zvd=grid", "nota.txt=x"});
    backup::RestoreProgress progress;
    backup::StagedRestore staged = backup::stageArchive(dir.file("two.csz"), logs(), {}, &progress);
    ASSERT_TRUE(staged.result.error.isEmpty()) << staged.result.error.toStdString();
    EXPECT_EQ(staged.toMove, QStringList({"DIA.zde", "DIA.zvd"}));
    EXPECT_EQ(progress.stage, backup::RestoreProgress::Writing);
    EXPECT_EQ(progress.done, progress.total);
    EXPECT_EQ(progress.total, 9);
    EXPECT_EQ(dir.read("logs/DIA.zde"), "viejo");
    EXPECT_FALSE(QFile::exists(logs("DIA.zvd")));
    const backup::RestoreResult r = backup::finishRestore(std::move(staged), logs());
    EXPECT_EQ(r.restored, QStringList({"DIA.zde", "DIA.zvd"}));
    EXPECT_EQ(dir.read("logs/DIA.zde"), "nuevo");
    EXPECT_EQ(logsFiles(), QStringList({"DIA.zde", "DIA.zvd"})); // no staging folder left
}

// An archive that is a named pipe (libzip would wait for a writer for ever) or a device
// is refused before it is opened.
TEST_F(Backups, AnArchiveThatIsNoRegularFileIsRefusedUnopened)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("pipe.csz")), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.file("zero.csz")));
    for (const char *name : {"pipe.csz", "zero.csz"}) {
        const auto r = backup::restoreArchive(dir.file(name), logs());
        EXPECT_FALSE(r.errorText.isEmpty()) << name;
        EXPECT_TRUE(r.errorText.contains(QString::fromUtf8(name[0] == 'p' ? "tubería" : "dispositivo")))
            << r.errorText.toStdString();
    }
    EXPECT_TRUE(logsFiles().isEmpty());
}

// What the operator is told: a few refusals by name; many as a count with the first few,
// long names cut in the middle, so the box stays small whatever the archive holds.
TEST(BackupReport, RefusalsAreCountedWithTheFirstFewByName)
{
    backup::RestoreResult r;
    EXPECT_EQ(backup::restoreReport(r), "Recuperados todos los libros de guardia de la Copia de Seguridad");
    r.restored = {"DIA.zde", "DIA.zvd"};
    r.refused = {{"a.txt", "not-a-log-book-file"}, {"enlace.zvd", "link"}};
    EXPECT_EQ(backup::restoreReport(r), "Recuperados 2 ficheros; no se han recuperado: a.txt (no es un fichero de libro "
                                        "de guardia), enlace.zvd (es un enlace)");
    r.refused.clear();
    for (int i = 0; i < 20000; ++i)
        r.refused.append({QStringLiteral("nota_%1.txt").arg(i, 5, 10, QLatin1Char('0')), "not-a-log-book-file"});
    r.refused[1].name = QString(300, QLatin1Char('x')) + QStringLiteral(".zvd");
    const QString told = backup::restoreReport(r);
    const QStringList lines = told.split(u'\n');
    ASSERT_EQ(lines.size(), 2 + backup::kShownRefusals) << told.toStdString();
    EXPECT_EQ(lines.front(), "Recuperados 2 ficheros; no se han recuperado 20000 entradas de la copia. Las 5 primeras:");
    EXPECT_EQ(lines[1], "nota_00000.txt (no es un fichero de libro de guardia)");
    EXPECT_EQ(lines[2], QString(29, 'x') + QString::fromUtf8("…") + QString(25, 'x') + ".zvd (no es un fichero de libro de guardia)");
    EXPECT_EQ(lines.back(), QString::fromUtf8("y 19995 más."));
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 120) << line.toStdString();
}

TEST_F(Backups, ToolBackupAndRestore)
{
    dir.write("logs/DIA.zde", "cfg");
    dir.write("logs/DIA.zvd", "grid");
    auto r = zvktest::runTool({"backup", logs(), dir.file("all.csz")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
    expectSoundArchive(dir.file("all.csz"));

    r = zvktest::runTool({"restore", dir.file("all.csz"), dir.file("other")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "restored DIA.zde\nrestored DIA.zvd\n");

    makeZip(dir.file("bad.csz"), {"../x.zde=evil", "link:y.zvd=/etc/passwd"});
    r = zvktest::runTool({"restore", dir.file("bad.csz"), dir.file("other")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "refused ../x.zde not-a-log-book-file\nrefused y.zvd link\n");
}

} // namespace
