#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>

#include "labdb/change_listener.h"

namespace virelo {

// Watches the lab's server for others' changes to the annotations: the
// listener's socket wakes the event loop when a change arrives (nothing is
// polled); a lost connection is tried again every few seconds. Connecting
// runs on a thread of its own, so that a server that does not answer never
// holds the window.
class SharedChangesWatch : public QObject {
    Q_OBJECT
  public:
    SharedChangesWatch(std::unique_ptr<AnnotationChangeListener> listener, QObject* parent);
    // Waits for a connection being made.
    ~SharedChangesWatch() override;

    bool isListening() const { return notifier_ != nullptr; }

  signals:
    // The annotations of the recording of this folded title changed.
    void annotationsChanged(const std::string& foldedTitle);

  private:
    void listen();
    void listened(bool ok);
    void readChanges();

    std::unique_ptr<AnnotationChangeListener> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::thread connecting_;
    QTimer retry_;
};

}  // namespace virelo
