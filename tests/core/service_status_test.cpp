// The services' status: each field announces a change once, and a write of the value it
// already holds announces nothing.
#include "core/service_status.h"

#include <vector>
#include <gtest/gtest.h>

using namespace zvk;

TEST(ServiceStatus, EachFieldSignalsOncePerChange)
{
    struct Field
    {
        const char *name;
        void (ServiceStatus::*set)(int);
        int (ServiceStatus::*get)() const;
        void (ServiceStatus::*changed)(int);
    };
    const Field fields[] = {
        {"qrz", &ServiceStatus::setConexionQrz, &ServiceStatus::conexionQrz, &ServiceStatus::conexionQrzChanged},
        {"zvk", &ServiceStatus::setConexionZvk, &ServiceStatus::conexionZvk, &ServiceStatus::conexionZvkChanged},
        {"muestra", &ServiceStatus::setMuestraConexion, &ServiceStatus::muestraConexion,
         &ServiceStatus::muestraConexionChanged},
        {"internet", &ServiceStatus::setConexionInternet, &ServiceStatus::conexionInternet,
         &ServiceStatus::conexionInternetChanged},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        ServiceStatus status;
        std::vector<int> mine;
        int others = 0;
        QObject::connect(&status, f.changed, [&](int v) { mine.push_back(v); });
        for (const Field &g : fields)
            if (g.changed != f.changed)
                QObject::connect(&status, g.changed, [&] { ++others; });
        EXPECT_EQ((status.*f.get)(), 0);
        (status.*f.set)(1);
        (status.*f.set)(1); // the same value again: no second signal
        (status.*f.set)(0);
        EXPECT_EQ(mine, (std::vector<int>{1, 0}));
        EXPECT_EQ((status.*f.get)(), 0);
        EXPECT_EQ(others, 0); // the other fields stay silent
    }
}

