#pragma once
// The eQSL panel TForm26: inbox and outbox downloads, the record grid, marking
// confirmations, card requests under a watchdog.
#include "core/windows/form_window.h"
#include "services/eqsl.h"
#include "services/http_get.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;
class QTimer;
class TForm27;

class TForm26 : public zvk::FormWindow<QDialog, &zvk::Forms::Form26, zvk::OnShow::FormShowQueued>
{
    Q_OBJECT
public:
    explicit TForm26(QWidget *parent = nullptr);

    QComboBox *ComboBox2 = nullptr;       // "Entrada", "Salida", "Confirmadas"
    QCheckBox *DateTimePicker1Check = nullptr;
    QDateEdit *DateTimePicker1 = nullptr; // "Desde"
    QDateEdit *DateTimePicker2 = nullptr; // "Hasta"
    QPushButton *Button1 = nullptr;       // "Marcar Todas las Recibidas"
    QTableWidget *StringGrid1 = nullptr;
    QLabel *Label2 = nullptr;             // the call sign in use
    QLabel *Label14 = nullptr;            // progress text
    QTimer *Timer1 = nullptr;             // watchdog
    QMenu *PopupMenu1 = nullptr;
    QAction *DescargarTarjeta1 = nullptr, *MarcarRecibida1 = nullptr;

    QUrl host;
    std::function<zvk::eqsl::Credentials()> credentials;
    TForm27 *visor = nullptr;
    QWidget *caja = nullptr;              // the connecting box, shown while a request runs
    int pauseMs = 200;                    // before mailbox and card requests
    int retryMs = 1000;                   // between overload retries

    // The records of the grid (the trailing empty row excluded), as read.
    const std::vector<zvk::eqsl::PanelRow> &records() const { return m_records; }

    void FormShow();
    void ComboBox2Change();
    void Button1Click();
    void MarcarRecibida1Click();
    void DescargarTarjeta1Click();
    void Timer1Timer();

signals:
    // Received confirmations were marked in the log.
    void confirmadosMarcados();

protected:
    void closeEvent(QCloseEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    zvk::services::HttpGetter m_mailbox, m_card;
    std::vector<zvk::eqsl::PanelRow> m_records;
    bool m_firstInbox = true;
    int m_generation = 0; // replies of requests cut by the watchdog are ignored
    void requestMailbox(zvk::eqsl::Mailbox box);
    void mailboxPage(const QString &page, int generation);
    void fillGrid();
    void requestCard(int row, int attempt);
    void cardPage(const QString &page, int row, int attempt, int generation);
    int selectedRecord() const;
    void saveMarks();
    void error(const QString &text);
    void muestraCaja();
    void cierraCaja();
};
