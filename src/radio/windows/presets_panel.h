#pragma once
// The digital modes' calling-frequency presets and the six frequency memories: choosing a
// preset or pressing a stored memory tunes the rig when the CAT panel is linked, otherwise
// it fills the main window's frequency (and band, and for presets mode) fields. A memory
// is set through the dialog "Frecuencia" (TForm39) and edited or cleared from its pop-up
// menu.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QMenu;
class QPushButton;
#include "radio/windows/memory_dialog.h"

namespace zvk {

class PresetsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PresetsPanel(QWidget *parent = nullptr);

    QComboBox *Frecuencia = nullptr;
    // "M1".."M6": Button1, Button3, Button4, Button5, Button6, Button7.
    std::array<QPushButton *, 6> memorias{};
    QMenu *PopupMenu1 = nullptr; // "&Editar", "&Limpiar"
    int memoriaelegida = 0;      // the memory last pressed with the right button

    // What the digital-modes window provides; unset ones answer PSK / do nothing.
    std::function<QString()> modoPrincipal;   // main mode of the current digital mode
    std::function<bool()> autoRepeticion;     // the macro auto-repeat is armed
    std::function<void()> BtnTXClick;         // disarms it

    void FrecuenciaChange();
    void memoriaClick(int n);
    void Editar1Click();
    void Limpiar1Click();

    // The dialog the memories use (the program's TForm39, handed over when the window
    // that holds the panel is made); none: a memory is not set.
    TForm39 *dialogo() const { return m_dialog; }
    void setDialogo(TForm39 *d) { m_dialog = d; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void abreDialogo(int n, const QString &valor);
    bool linkCat() const;
    QPointer<TForm39> m_dialog;
};

} // namespace zvk
