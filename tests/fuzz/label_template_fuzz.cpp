// Label templates (.lab) over any bytes: a template either reads or is refused with a
// reason, and every element it names lies inside the folder "etiquetas" (relative, no way
// up, '/' separators).
#include "fuzz/fuzz_support.h"
#include "printing/label_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace zvk;

namespace {


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QDir(fuzz::scratchFolder(QStringLiteral("lab"))).filePath(QStringLiteral("etiquetas/modelo.lab"));
    QDir(fuzz::scratchFolder(QStringLiteral("lab"))).mkpath(QStringLiteral("etiquetas"));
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
    }
    return 0;
}
