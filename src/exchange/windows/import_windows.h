#pragma once
// The import windows: the progress windows "Importando" (TForm38 for ADIF, TForm40 for
// Cabrillo) and the previews "Importar desde ADIF" (TForm6) and "Importar desde Cabrillo"
// (TForm10). A run reads the chosen file into the preview while the progress window is
// up, shows the preview, and on "&Importar Contactos seleccionados" appends the ticked
// contacts to the open log, rescores a contest log once, saves once and closes both
// windows through the progress window's 500 ms timer.
#include "core/windows/form_window.h"
#include "exchange/import_merge.h"
#include "platform/string_grid.h"
#include "platform/string_grid_view.h"
#include "platform/timer.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zvk::exchangeui {

// "Importando": a label, a count, a progress bar, a status line, the red hint and the
// close timer. Always on top, without border icons.
class ProgressWindow : public QDialog
{
    Q_OBJECT
public:
    ProgressWindow(const char *objectName, const QString &processing, bool withCount, QWidget *parent);

    QLabel *Label1 = nullptr;  // "Procesando" / "Procesando espere..."
    QLabel *Label4 = nullptr;  // "0 QSOs" (ADIF only)
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr;  // status
    QLabel *Label3 = nullptr;  // the red hint
    zvk::Timer *Timer1 = nullptr;

    // The bar's position, kept inside its range.
    void setPosition(int n);
    void setMaximum(int n);

protected:
    void keyPressEvent(QKeyEvent *e) override; // Escape does not close it
};

// A preview: buttons, the selector "Seleccionar", "Duplicados"/"No Importar", the count
// label and the grid (whole rows selected, a title row, no fixed column).
class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    PreviewWindow(const char *objectName, const QString &caption, const QStringList &titles,
                  const zvk::importmerge::PreviewLayout &layout, ProgressWindow *progress, QWidget *parent);

    QPushButton *SpeedButton1 = nullptr; // "&Cancelar"
    QPushButton *SpeedButton2 = nullptr; // "&Importar Contactos seleccionados"
    QLabel *Label1 = nullptr;            // the double-click hint
    QGroupBox *RadioGroup1 = nullptr;    // "Seleccionar"
    QRadioButton *Todos = nullptr, *Ninguno = nullptr;
    QGroupBox *GroupBox1 = nullptr;      // "Duplicados"
    QCheckBox *CheckBox1 = nullptr;      // "No Importar"
    QLabel *Label2 = nullptr;            // "Se han encontrado N QSOs."
    zvk::StringGrid *StringGrid1 = nullptr;
    zvk::StringGridView *StringGrid1View = nullptr;

    // Empties the preview: 2 rows, the titles in row 0.
    void limpiaimporta();
    // Reads the file named in `ficheroimporta` with the progress window up, then shows
    // the preview. A preview still open is brought up instead; a file that cannot be read
    // is told and nothing else happens.
    void start(const QString &ficheroimporta);
    // The file the preview was last asked to read.
    QString fichero() const { return m_fichero; }

    void FormShow();
    void StringGrid1DblClick();
    void RadioGroup1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Timer1Timer();

    // What the last merge did (for the status bar and tests).
    const zvk::importmerge::MergeResult &lastMerge() const { return m_merge; }

protected:
    // Reads the file's bytes into preview rows; the messages of the first refused records
    // in order, and how many were refused in all.
    virtual GridData readFile(const QByteArray &bytes, QStringList &refused, int &refusedCount) = 0;
    // Run at every closing of the preview.
    virtual void onClose() {}
    // The progress window's line while `ticked` contacts are merged.
    virtual QString mergingText(int ticked) const;
    void closeEvent(QCloseEvent *e) override;

    ProgressWindow *m_progress;

private:
    void readNow(const QString &path);
    void merge();

    QStringList m_titles;
    QString m_fichero;
    const zvk::importmerge::PreviewLayout &m_layout;
    zvk::importmerge::MergeResult m_merge;
};

// Refused records are told one box each; past this many, the rest in one message. Each
// box asks this after the record's message: No stops the import, nothing is imported.
inline constexpr int kRefusalMessages = 10;
inline constexpr const char *kGoOnQuestion = "\n\n¿Seguir con la importación? (No: no se importa nada)";

} // namespace zvk::exchangeui

class TForm38 : public zvk::FormWindow<zvk::exchangeui::ProgressWindow, &zvk::Forms::Form38>
{
    Q_OBJECT
public:
    explicit TForm38(QWidget *parent = nullptr);
};

class TForm40 : public zvk::FormWindow<zvk::exchangeui::ProgressWindow, &zvk::Forms::Form40>
{
    Q_OBJECT
public:
    explicit TForm40(QWidget *parent = nullptr);
};

class TForm6 : public zvk::FormWindow<zvk::exchangeui::PreviewWindow, &zvk::Forms::Form6>
{
    Q_OBJECT
public:
    explicit TForm6(TForm38 *progress, QWidget *parent = nullptr);

protected:
    zvk::GridData readFile(const QByteArray &bytes, QStringList &refused, int &refusedCount) override;
};

class TForm10 : public zvk::FormWindow<zvk::exchangeui::PreviewWindow, &zvk::Forms::Form10>
{
    Q_OBJECT
public:
    explicit TForm10(TForm40 *progress, QWidget *parent = nullptr);

protected:
    zvk::GridData readFile(const QByteArray &bytes, QStringList &refused, int &refusedCount) override;
    void onClose() override;
    QString mergingText(int ticked) const override;
};
