#pragma once
// The splash window shown while the program starts: a picture, the progress text, the
// version line and a progress bar of 0 to 30 (positions above 30 show a full bar).
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QLabel;
class QProgressBar;

class TForm36 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm36(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr; // progress text
    QLabel *Label2 = nullptr; // version line
    QProgressBar *ProgressBar1 = nullptr;

    void setProgressText(const QString &text);
    void setPosition(int position);
    int position() const { return m_position; }

    // What the splash showed, in order: each label text and each position set.
    struct Step
    {
        QString label; // empty for a position step
        int position = -1;
    };
    const std::vector<Step> &history() const { return m_history; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    int m_position = 0;
    std::vector<Step> m_history;
};
