#pragma once
// The application object: every exception that reaches the event loop is handed to one
// handler and dropped there, so none ends the program.
#include <QApplication>
#include <exception>
#include <functional>

namespace zvk {

class GuardedApplication : public QApplication
{
public:
    using Handler = std::function<void(const std::exception *)>;
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    static void setExceptionHandler(Handler h);
    static int droppedExceptions();
};

} // namespace zvk
