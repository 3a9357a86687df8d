#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <string>

#include "labdb/change_listener.h"

namespace virelo {

// Watches the lab's server for others' changes to the annotations: the
// listener's socket wakes the event loop when a change arrives (nothing is
// polled); a lost connection is tried again every few seconds.
class SharedChangesWatch : public QObject {
    Q_OBJECT
  public:
    SharedChangesWatch(std::unique_ptr<AnnotationChangeListener> listener, QObject* parent);
    ~SharedChangesWatch() override;

    bool isListening() const { return listener_->isListening(); }

  signals:
    // The annotations of the recording of this folded title changed.
    void annotationsChanged(const std::string& foldedTitle);

  private:
    void listen();
    void readChanges();

    std::unique_ptr<AnnotationChangeListener> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer retry_;
};

}  // namespace virelo
