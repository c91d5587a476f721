#include "core/windows/forms.h"

#include "core/logbook.h"

namespace zvk {
namespace {
AppContext g_default;
AppContext *g_app = &g_default;
} // namespace

AppContext::AppContext() = default;
AppContext::~AppContext() = default;

LogBook &AppContext::logBook()
{
    if (book)
        return *book;
    if (!m_ownBook)
        m_ownBook = std::make_unique<LogBook>();
    return *m_ownBook;
}

AppContext &app()
{
    return *g_app;
}

void setApp(AppContext *ctx)
{
    g_app = ctx ? ctx : &g_default;
}

} // namespace zvk
