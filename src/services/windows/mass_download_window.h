#pragma once
// The mass download window: every contact of the log looked up in the callbooks, with
// its progress. Its button (or its close box) cancels; the contacts not reached stay as
// they were and the log is saved once when the run ends.
#include "core/windows/form_window.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zvk::callbook {
class Callbooks;
class MassDownload;
}

class TForm47 : public zvk::FormWindow<QDialog, &zvk::Forms::Form47>
{
    Q_OBJECT
public:
    static constexpr const char *kQuestion =
        "Dependiendo de la cantidad de QSOs este proceso puede tardar y una vez haya comenzado no se podrá "
        "detener hasta que finalice. ¿Deseas continuar?...";

    TForm47(zvk::callbook::Callbooks &callbooks, QWidget *parent = nullptr);

    QLabel *Label1;       // "Procesando espere..."
    QLabel *Label3;       // the hint about the connection
    QProgressBar *ProgressBar1;
    QPushButton *Button1; // "&Cancelar"

    zvk::callbook::MassDownload &download() { return *m_run; }

    // The menu item "Descarga Masiva de DB": asks, then shows this window, which starts
    // the run.
    void DescargaMasivadeQRZ1Click();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    zvk::callbook::MassDownload *m_run;
};
