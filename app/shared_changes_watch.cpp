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

SharedChangesWatch::~SharedChangesWatch() = default;

void SharedChangesWatch::listen() {
    notifier_.reset();
    if (!listener_->listen().ok()) {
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
