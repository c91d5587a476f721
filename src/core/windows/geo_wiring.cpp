#include "core/windows/geo_wiring.h"

#include "core/main_view.h"
#include "core/program_events.h"

#include "platform/front_window.h"
#include "core/windows/forms.h"
#include "core/windows/locator_calculator_window.h"
#include "core/windows/main_window.h"
#include "core/windows/reference_tables_window.h"
#include "core/windows/station_window.h"

#include <QAction>
#include <QCheckBox>
#include <QToolButton>

namespace zvk {

void creaForm2(Forms &f)
{
    auto *w = new TForm2(f.Form1);
    f.Form2 = w;
    w->FormCreate();
}

void creaForm3(Forms &f, const std::function<void(QDialog *)> &showModal)
{
    auto *w = new TForm3(f.Form1);
    f.Form3 = w;
    if (showModal)
        w->showModal = [w, showModal] { showModal(w); };
    // Saving the station sets the kept comment and its switch, which the main window keeps.
    QObject::connect(w, &TForm3::comentarioGuardado, &app().mainView(), &MainView::keepComment);
    // The main window's switch ticks the station window's box.
    QObject::connect(&app().program(), &ProgramEvents::keptCommentSwitched, w,
                     [w](bool on) { w->CheckBox1->setChecked(on); });
    if (TForm1 *m = f.Form1) {
        // "&Estación" and the operator button open the window (modal to the main window).
        QObject::connect(m->Estacion1, &QAction::triggered, w, [w] { zvk::front::open(w); });
        QObject::connect(m->SpeedButton4, &QToolButton::clicked, w, [w] { zvk::front::open(w); });
    }
    w->FormCreate();
}

void creaForm54(Forms &f)
{
    auto *w = new TForm54(f.Form1);
    f.Form54 = w;
    if (TForm1 *m = f.Form1)
        QObject::connect(m->LocatorCalculator1, &QAction::triggered, w, [w] { zvk::front::open(w); });
}

} // namespace zvk
