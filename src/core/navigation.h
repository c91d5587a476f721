#pragma once
// "Show window X": the one way a part of the program brings up a window of another part,
// by the window's class name ("TForm9"). The windows side installs how a window is found
// and how it is shown; a name nobody can find is refused, never guessed.
#include <QObject>
#include <QString>
#include <functional>

namespace zvk {

class Navigation : public QObject
{
    Q_OBJECT
public:
    enum class Modality {
        None,        // non-modal
        Application, // modal to the whole program, returns at once
        Open,        // a dialog modal to its parent window, returns at once
        Exec         // a dialog shown modally: returns when it is closed
    };

    // The window of a class name, or null when it does not exist (not created, or gone).
    using Finder = std::function<QObject *(const QString &className)>;
    // Brings a found window up, modal to the application or not.
    using Shower = std::function<void(QObject *window, Modality modality)>;

    using QObject::QObject;

    void setFinder(Finder finder) { m_finder = std::move(finder); }
    void setShower(Shower shower) { m_shower = std::move(shower); }

    // The window of `className`; null when there is none.
    QObject *find(const QString &className) const { return m_finder ? m_finder(className) : nullptr; }

    // Shows window `className`; false (and nothing shown) when there is no such window.
    bool show(const QString &className, Modality modality = Modality::None)
    {
        QObject *window = find(className);
        if (!window || !m_shower)
            return false;
        m_shower(window, modality);
        emit shown(className);
        return true;
    }

signals:
    void shown(const QString &className);

private:
    Finder m_finder;
    Shower m_shower;
};

} // namespace zvk
