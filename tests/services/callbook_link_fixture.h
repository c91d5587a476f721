/*
 * Gives window tests a main window whose callbook settings come from a config.ini that points both
 * hosts at a local CallbookServer. start writes the account, both host keys and the two enable
 * flags, and closes the store before the main window is created. It then attaches a connecting box
 * to the window's CallbookLink. The link's online check and URL opener are routed to this
 * fixture's online flag and opened list. Helpers read the status bar, the stored config and grid
 * cells, and add a contact by typing a call and clicking a button.
 */
#pragma once
// A main window whose callbooks are the local stand-in services (config.ini points the
// hosts at them), for the services' window tests.
#include "core/config_store.h"
#include "core/log_columns.h"
#include "core/windows/main_window.h"
#include "services/callbook_server.h"
#include "services/windows/callbook_link.h"
#include "services/windows/connecting_box.h"
#include "support/typing.h"
#include "support/window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zvktest {

class CallbookLinkTest : public WindowTest
{
protected:
    // `beforeShow` runs once the windows exist, before the main window's first show.
    void start(bool hamqth, bool qrz, const std::function<void()> &beforeShow = {})
    {
        // These are the same config.ini keys that config() later reads back from the same file.
        zvk::ConfigStore store(temp.file("config.ini"), nullptr);
        store.open();
        auto put = [&](const char *k, const QString &v) { store.grabakey(QString::fromLatin1(k), v); };
        put(zvk::callbook::Settings::kUserKey, QString::fromLatin1(CallbookServer::kUser));
        put(zvk::callbook::Settings::kPasswordKey, QString::fromLatin1(CallbookServer::kPassword));
        put(zvk::callbook::Settings::kHamQthHostKey, server.base());
        put(zvk::callbook::Settings::kQrzHostKey, server.base());
        // Each flag is stored as the text TRUE or FALSE: hamqth drives VerQRZ and qrz drives
        // VerQRZ2.
        put("VerQRZ", hamqth ? "TRUE" : "FALSE");
        put("VerQRZ2", qrz ? "TRUE" : "FALSE");
        store.close();
        w = std::make_unique<TForm1>();
        w->conectaLibros(); // shows what the services tell MainView, as at start-up
        box = new TForm43(w.get());
        link = zvk::callbook::CallbookLink::of(w.get());
        link->setConnectingBox(box);
        // The lambda reads the member on every call, so a test can set online to false mid-test
        // and it takes effect at once.
        link->client().online = [this] { return online; };
        // URLs are collected instead of being opened, so tests can check what would have been
        // shown.
        link->openUrl = [this](const QUrl &u) { opened << u; };
        w->rutazvd = temp.file("logs/LOG.zvd");
        w->Panel3->setEnabled(true);
        // Known time and date go into the masked entry fields before the first show.
        w->CheckBox1->setChecked(false);
        w->MaskEdit1->setText("14:07");
        w->MaskEdit2->setText("2024/03/05");
        if (beforeShow)
            beforeShow();
        w->show();
    }
    QString panel(int i) const { return w->StatusBar1->panelText(i); }
    // A fresh store is opened on every call, so it reads the file's current content, including
    // what the window wrote.
    QString config(const char *key) const
    {
        zvk::ConfigStore store(temp.file("config.ini"), nullptr);
        store.open();
        return store.leekey(QString::fromLatin1(key));
    }
    QString cell(int c, int r) const { return w->StringGrid1->cell(c, r); }
    // Types into Edit1 and clicks SpeedButton1, as a user would.
    void addContact(const QString &call)
    {
        zvktest::typeInto(w->Edit1, call);
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    }

    CallbookServer server;
    bool online = true;
    QList<QUrl> opened;
    std::unique_ptr<TForm1> w;
    // Created with w as its parent.
    TForm43 *box = nullptr;
    zvk::callbook::CallbookLink *link = nullptr;
};

} // namespace zvktest
