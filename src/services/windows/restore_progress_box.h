#pragma once
// The box shown while a backup is restored beside the window: what the restore is doing
// and how far it has gone. It stays until the restore is done (the operator cannot close
// it half-way: the restore would go on unseen) and is then closed by its owner.
#include "exchange/backup_archive.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class QLabel;
class QProgressBar;

namespace zvk::services {

class RestoreProgressBox : public QDialog
{
public:
    // Reads `progress` every tenth of a second while shown.
    RestoreProgressBox(std::shared_ptr<const backup::RestoreProgress> progress, QWidget *parent);
    // Lets the box close, and closes it.
    void finish();

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void refresh();

    std::shared_ptr<const backup::RestoreProgress> m_progress;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace zvk::services
