/*
 * Runs a cycle of connecting on a thread, reading changes in the event loop, and waiting on a
 * timer after a failure before connecting again. The listener passes between the thread and the
 * event loop and is never used by both at once.
 */
#include "app/shared_changes_watch.h"

#include <utility>

namespace virelo {

namespace {
constexpr int kRetryMilliseconds = 5000;
}

SharedChangesWatch::SharedChangesWatch(std::unique_ptr<AnnotationChangeListener> listener,
                                       QObject* parent)
    : QObject(parent), listener_(std::move(listener)) {
    retry_.setInterval(kRetryMilliseconds);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &SharedChangesWatch::listen);
    listen();
}

SharedChangesWatch::~SharedChangesWatch() {
    // Destroying a std::thread that is still joinable ends the program, and the thread uses this
    // object's members.
    if (connecting_.joinable())
        connecting_.join();
}

void SharedChangesWatch::listen() {
    // Dropped first, so that readChanges cannot touch the listener while the thread has it.
    notifier_.reset();
    if (connecting_.joinable())
        connecting_.join();
    // The listener is the thread's alone until it reports back.
    connecting_ = std::thread([this] {
        const bool ok = listener_->listen().ok();
        // The queued call makes listened run in this object's thread, where the timer and the
        // notifier belong.
        QMetaObject::invokeMethod(
            this, [this, ok] { listened(ok); }, Qt::QueuedConnection);
    });
}

void SharedChangesWatch::listened(bool ok) {
    connecting_.join();
    if (!ok) {
        retry_.start();
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listener_->socket(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SharedChangesWatch::readChanges);
}

void SharedChangesWatch::readChanges() {
    Result<std::vector<std::string>> titles = listener_->takeChangedTitles();
    if (!titles) {
        notifier_.reset();
        retry_.start();
        return;
    }
    for (const std::string& title : titles.value())
        emit annotationsChanged(title);
}

}  // namespace virelo
