#pragma once
// The eQSL windows: the access window TForm25 (call sign, password, default comment), the
// panel TForm26 (inbox and outbox downloads, the record grid, marking confirmations, card
// requests under a watchdog) and the card view TForm27 (the card picture, saved through
// a file dialog).
#include "services/eqsl.h"
#include "services/http_get.h"

#include <QByteArray>
#include <QDialog>
#include <QPixmap>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;
class QTimer;

class TForm25 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm25(QWidget *parent = nullptr);
    ~TForm25() override;

    QLineEdit *Edit1 = nullptr; // "Indicativo de Acceso"
    QLineEdit *Edit2 = nullptr; // "Contraseña" (masked)
    QLineEdit *Edit3 = nullptr; // "Comentario por defecto en eQSL"
    QPushButton *SpeedButton2 = nullptr; // "&Guardar"
    QPushButton *SpeedButton1 = nullptr; // "&Cerrar"

    zvk::eqsl::Credentials credentials() const;
    // Settings: read / write one key (unset: nothing stored).
    std::function<QString(const QString &)> leekey;
    std::function<bool(const QString &, const QString &)> grabakey;
    // After "&Guardar": the call sign, password and comment for the other windows.
    std::function<void(const QString &, const QString &, const QString &)> guardado;

    void FormCreate();
    void SpeedButton2Click();
};

class TForm27 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm27(QWidget *parent = nullptr);
    ~TForm27() override;

    QLabel *Image1 = nullptr;   // the card
    QLabel *Label1 = nullptr;   // the hint
    QPushButton *SpeedButton1 = nullptr; // "&Cerrar"
    QPushButton *SpeedButton2 = nullptr; // "&Guardar imagen como..."

    // Shows the picture's bytes; false when they are no picture.
    bool setPicture(const QByteArray &bytes, const QString &suggestedName);
    const QByteArray &pictureBytes() const { return m_bytes; }
    // Asks for a file name and writes the picture there (temporary file and rename).
    void SpeedButton2Click();
    std::function<void()> alMostrar; // FormShow: the panel stops its watchdog

protected:
    void showEvent(QShowEvent *e) override;

private:
    QByteArray m_bytes;
    QString m_name;
};

class TForm26 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm26(QWidget *parent = nullptr);
    ~TForm26() override;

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
    std::function<void()> showAccess;     // the access window, modally
    std::function<void()> dameconfirmados;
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

protected:
    void showEvent(QShowEvent *e) override;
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
