#include "radio/windows/digital_contact_wiring.h"

#include "core/entry_panel_model.h"
#include "core/windows/forms.h"
#include "radio/windows/digital_modes_window.h"

#include <QEvent>

namespace zvk::radio {

namespace {

// Every show of the window puts "599" into the entry panel's sent and received reports.
class ReportsOnShow : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            EntryPanel &entry = app().entryPanel();
            entry.setText(EntryPanel::Field::RstSent, QStringLiteral("599"));
            entry.setText(EntryPanel::Field::RstReceived, QStringLiteral("599"));
        }
        return false;
    }
};

} // namespace

void conectaDatosDigitales(TForm11 *digi)
{
    if (!digi || !digi->datos)
        return;
    digi->installEventFilter(new ReportsOnShow(digi));
}

} // namespace zvk::radio
