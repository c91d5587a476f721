#include "support/source_paths.h"

namespace zvktest {

QString sourceData(const char *inside)
{
    return QStringLiteral(ZVK_SOURCE_DATA_DIR) + QString::fromUtf8(inside);
}

QString testsPath(const char *inside)
{
    return QStringLiteral(ZVK_TESTS_DIR) + QString::fromUtf8(inside);
}

} // namespace zvktest
