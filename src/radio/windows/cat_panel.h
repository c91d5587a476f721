#pragma once
// The CAT panel: links to the rig through rigctld, polls its frequency and mode every
// 100 ms, shows them with the band and a tuning bar, writes frequency, band and mode into
// the main window's entry fields (locking frequency and band while linked), and tunes the
// rig with band, step and mode buttons and by dragging the bar's marker.
//
// The panel owns the rig-control layer; other windows reach it through rig() while
// `conectado` is true.
#include "core/windows/form_window.h"
#include "radio/rig_control.h"
#include "radio/rigctld_launcher.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace zvk {
class Timer;

// The marker of the tuning bar: reports presses, moves and releases in global X.
class TuningMarker : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;
signals:
    void pressed(int globalX);
    void moved(int globalX);
    void released();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};
} // namespace zvk

class TForm13 : public zvk::FormWindow<QDialog, &zvk::Forms::Form13>
{
    Q_OBJECT
public:
    // rig: the rig-control layer to use (null: rigctld as config.ini says).
    explicit TForm13(QWidget *parent = nullptr, std::unique_ptr<zvk::RigControl> rig = {});
    ~TForm13() override;

    // The link is up.
    bool conectado = false;
    // The rig's frequency in hertz (0 until the first poll).
    qint64 frecuenciarig = 0;

    zvk::RigControl *rig() const { return m_rig.get(); }

    // Controls.
    QPushButton *conecta = nullptr;
    QLabel *Panel1 = nullptr;  // frequency, kHz with three decimals
    QLabel *Label1 = nullptr;  // mode
    QLabel *Label7 = nullptr;  // band or "OUT"
    QLabel *Label9 = nullptr;  // MIN
    QLabel *Label10 = nullptr; // MAX
    QLabel *LabelEstado = nullptr; // link state in words
    QFrame *Shape3 = nullptr;  // bar
    zvk::TuningMarker *Shape4 = nullptr; // marker
    zvk::Timer *Timer1 = nullptr; // 100 ms poll
    zvk::Timer *Timer2 = nullptr; // 10 s connect time-out

    // Handlers.
    void conectaClick();
    void CreateRigControl();
    void KillRigControl();
    void Timer1Timer();
    void Timer2Timer();
    void bandClick(const QString &band);
    void stepClick(const QString &step);
    void modeClick(const QString &mode);
    // Places the marker for a frequency; the frequency text follows unless a step set
    // the one-shot flag.
    void colocaindicador(qint64 hz);

    // The range the bar spans now.
    qint64 lowerHz() const { return m_lower; }
    qint64 upperHz() const { return m_upper; }
    qint64 rememberedHz(const QString &band) const;

signals:
    // The link came up or went down.
    void conectadoChanged(bool up);
    // A poll read a frequency other than the last one (hertz).
    void frecuenciaRig(qint64 hz);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void onLinkUp();
    void onLinkDown(const QString &reason);
    void onPolled(qint64 hz, quint32 bits);
    void desconecta();
    void setCaption(const QString &text, const QColor &colour);
    void lockEntry(bool locked);
    void applyRange(const QString &band, qint64 lower, qint64 upper, const QString &minText,
                    const QString &maxText);
    void markerPressed(int x);
    void markerMoved(int x);
    void markerReleased();

    std::unique_ptr<zvk::RigControl> m_rig;
    zvk::RigctldLauncher m_launcher;
    qint64 m_lower = 7000000;
    qint64 m_upper = 7300000;
    QString m_band;
    std::array<qint64, 14> m_remembered{};
    bool m_dragging = false;
    int m_dragX = 0;
    bool m_oneShot = false;
    std::optional<quint32> m_lastMode;
};

namespace zvk {
class LogBook;
namespace radio {
class CatRigLink;
// Installs the panel as `book`'s rig link (connected while the panel's link is up, its
// polls' frequencies told on); the link goes with the panel.
CatRigLink *installCatRigLink(TForm13 *cat, LogBook &book);
} // namespace radio
} // namespace zvk
