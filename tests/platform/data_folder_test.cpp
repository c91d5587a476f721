// Where the program finds its shipped defaults.
#include "platform/data_folder.h"
#include "support/qt_printers.h"
#include "support/source_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray *value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(DataFolder, ShippedDefaultsComeFromTheEnvironmentOrBesideTheProgramOnly)
{
    const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/zvk-desktop");
    {
        const QByteArray dir = "/opt/zvk-data";
        ScopedEnv env("ZVK_DATA_DIR", &dir);
        EXPECT_EQ(zvk::DataFolder::shippedDefaults(), "/opt/zvk-data");
    }
    {
        // Nothing installed beside this program: still beside it, never the source tree
        // it was built from.
        ScopedEnv env("ZVK_DATA_DIR", nullptr);
        EXPECT_EQ(zvk::DataFolder::shippedDefaults(), beside);
        EXPECT_FALSE(zvk::DataFolder::shippedDefaults().startsWith(zvktest::sourceData()));
    }
}
