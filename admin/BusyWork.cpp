/*
 * Runs a function on a worker thread while a local event loop keeps the calling thread responsive,
 * then hands any exception back to the caller.
 */
#include "BusyWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace {

// Override cursors form a stack, so each set needs exactly one restore, also when run() throws. A
// copy would restore twice, hence no copying.
struct BusyCursor
{
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

}

void BusyWork::run(const std::function<void()> &work)
{
    const BusyCursor busy;
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving the thread's function would end the program, so it is kept and
            // rethrown on the calling thread.
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued from the worker: delivered only once the loop below runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended; a QThread must not be
    // destroyed while it still runs.
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}
