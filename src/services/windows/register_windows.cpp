#include "services/windows/register_windows.h"

#include "core/windows/forms.h"
#include "core/windows/main_window.h"
#include "core/windows/window_factories.h"
#include "services/windows/callbook_link.h"
#include "services/windows/connecting_box.h"

namespace zvk::services {

void registerWindows(WindowFactories &w)
{
    w.add(QStringLiteral("TForm43"), [](Forms &f, const WindowCreation &) {
        f.Form43 = new TForm43(f.Form1);
        callbook::CallbookLink::of(f.Form1);
    });
}

} // namespace zvk::services
