// Label templates (.lab) over any bytes: a template either reads or is refused with a
// reason, every element it names lies inside the folder "etiquetas" (relative, no way
// up, '/' separators) and every offset within what a label can hold. A template that
// reads is laid out as model 0's template (the shipped element files and logo beside it)
// and its first page drawn, so the arithmetic of placing its elements runs under the
// sanitizers.
#include "fuzz/fuzz_support.h"
#include "printing/label_layout.h"
#include "support/source_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

using namespace zvk;

namespace {

void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "label_template_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// The program's folder for the run: the shipped element files and logos, once.
QString programFolder()
{
    static const QString folder = [] {
        const QString root = fuzz::scratchFolder(QStringLiteral("lab"));
        const QDir shipped(zvktest::sourceData("/etiquetas"));
        QDirIterator it(shipped.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = QDir(root).filePath(QStringLiteral("etiquetas/") + shipped.relativeFilePath(from));
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(from, to);
        }
        return root;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApp();
    const QString root = programFolder();
    const QString path = QDir(root).filePath(labels::templatePath(labels::sheetModel(0)));
    QDir().mkpath(QFileInfo(path).path());
    FUZZ_CHECK(fuzz::writeInput(path, data, size));
    QString problem;
    const std::optional<labels::LabelTemplate> t = labels::readTemplate(path, &problem);
    if (!t) {
        FUZZ_CHECK(!problem.isEmpty());
        return 0;
    }
    for (const auto &e : t->elements) {
        FUZZ_CHECK_MSG(!e.name.isEmpty() && !e.name.contains(u'\\') && !QDir::isAbsolutePath(e.name), e.name);
        const QString clean = QDir::cleanPath(e.name);
        FUZZ_CHECK_MSG(clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../")), e.name);
        const auto inside = [](int v) { return v >= -labels::kMaxElementOffset && v <= labels::kMaxElementOffset; };
        FUZZ_CHECK(inside(e.x) && inside(e.y));
    }
    if (t->elements.size() > 64)
        return 0; // laying out that many elements says nothing more, slowly

    StringGrid queue(labels::qcol::kCount, 3);
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < labels::qcol::kCount; ++c)
            queue.setCell(c, r, QStringLiteral("X%1").arg(c));
    labels::LabelJob job;
    job.programFolder = root;
    job.start = size > 0 ? 1 + data[0] % 30 : 1;
    job.frame = true;
    const std::vector<labels::Group> groups{{QStringLiteral("EA4ZZ"), {1, 2}}, {QStringLiteral("K1ABC"), {2}}};
    const labels::LabelDocument doc = labels::layoutLabels(job, groups, queue);
    FUZZ_CHECK(doc.pages.pageCount() >= 1);
    QImage page(105, 149, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.scale(0.05, 0.05);
    doc.pages.paintPage(doc.pages.pageCount() - 1, p);
    return 0;
}
