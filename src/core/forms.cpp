#include "core/forms.h"

namespace zvk {
namespace {
AppContext g_default;
AppContext *g_app = &g_default;
} // namespace

AppContext &app()
{
    return *g_app;
}

void setApp(AppContext *ctx)
{
    g_app = ctx ? ctx : &g_default;
}

} // namespace zvk
