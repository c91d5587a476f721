#pragma once
// The DX cluster window: logs in to a DX Spider node chosen from the node list, lists the
// spots it announces with the entity and whether it was worked (at all and on the spot's
// band), filters them by band, announces new ones with a tray balloon, and on a double
// click puts a spot into the entry panel or tunes the rig through the CAT panel.
#include "core/windows/form_window.h"
#include "radio/cluster_session.h"
#include "radio/spot_list.h"
#include "radio/worked_index.h"

#include <QDialog>
#include <deque>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QTimer;

namespace zvk {
class StringGrid;
class StringGridView;
class Timer;
class TrayIcon;
} // namespace zvk

class TForm33 : public zvk::FormWindow<QDialog, &zvk::Forms::Form33>
{
    Q_OBJECT
public:
    explicit TForm33(QWidget *parent = nullptr);
    ~TForm33() override;

    static constexpr int kCols = 8;

    QPushButton *SpeedButton1 = nullptr; // "&CONECTAR"
    QLineEdit *Edit1 = nullptr;          // password (hidden)
    QLineEdit *Edit2 = nullptr;          // user (hidden)
    QComboBox *ComboBox1 = nullptr;      // node list
    QComboBox *ComboBox2 = nullptr;      // band filter
    QComboBox *ComboBox3 = nullptr;      // mode list
    zvk::StringGrid *StringGrid1 = nullptr;
    zvk::StringGridView *StringGrid1View = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QLabel *Label6 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;     // what the node sent
    zvk::TrayIcon *TrayIcon1 = nullptr;
    zvk::Timer *Timer1 = nullptr;        // 5 s: hides the tray icon after a loss
    zvk::Timer *Timer2 = nullptr;        // 60 s: the scroll pause

    zvk::ClusterSession &session() { return m_session; }
    const zvk::SpotList &spots() const { return m_spots; }

    // Handlers.
    void SpeedButton1Click();
    void StringGrid1Click();
    void StringGrid1DblClick();
    void ScrollBar1Scroll();
    void ComboBox3Change();
    void cargalistadx();
    // Fills the grid again from the spot list for the chosen band.
    void muestraSpots();
    // The bar's state: "normal", "paused" or "error".
    QString estadoBarra() const;

signals:
    // A message for the operator in the window's tray icon's balloon (the main window shows
    // it: it keeps the balloons' timing).
    void avisoTray(const QString &titulo, const QString &mensaje);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void telnetConnecting();
    void telnetDisconnect();
    void telnetFailed(const QString &reason);
    void telnetLine(const QString &line);
    void telnetSpot(const zvk::Spot &spot);
    void muestraRecibido();
    void anadeSpot(const zvk::Spot &spot);
    void escribeFila(int row, const zvk::ListedSpot &s);
    void cargoentis(int row, const zvk::ListedSpot &s);
    void pausaScroll();
    void ultimaFila();
    void setBarra(const QString &estado);

    zvk::ClusterSession m_session;
    zvk::WorkedIndex m_worked;
    zvk::SpotList m_spots;
    std::vector<int> m_rows; // grid row -> position in the spot list
    std::deque<QString> m_newLines;   // received, not shown yet
    std::deque<zvk::Spot> m_newSpots; // ... likewise
    QTimer *m_showNew = nullptr;
    bool m_closingByUser = false;
    QString m_barState = QStringLiteral("paused");
};
