#pragma once
// The about box: the program's name, version and the maker's links.
#include "core/windows/form_window.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TForm16 : public zvk::FormWindow<QDialog, &zvk::Forms::Form16>
{
    Q_OBJECT
public:
    explicit TForm16(QWidget *parent = nullptr);

    QLabel *Label3 = nullptr;      // version
    QLabel *LinkLabel1 = nullptr;  // the maker's web site
    QLabel *LinkLabel2 = nullptr;  // the maker's mail address
    QLabel *LinkLabel3 = nullptr;  // hidden, same as LinkLabel2
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr; // "OK"

    void FormShow();
    void Button1Click(); // "OK" closes
    void LinkLabel1Click();
    void LinkLabel2Click();
    void LinkLabel3Click();

    // The maker's site and contact address.
    static QUrl sitio();
    static QUrl correo();
    // How links are opened (the desktop's handler unless set).
    std::function<void(const QUrl &)> abre;

protected:
    void showEvent(QShowEvent *e) override;
};
