#pragma once

#include <QLabel>
#include <QWidget>

namespace virelo {

// `frm_wait`: the please-wait window shown before a long operation and
// hidden by the same caller afterwards. A small fixed tool window outside
// the task bar, centred on the screen, green with a yellow 18-point text.
// Showing it never blocks: the operation runs on while it is up.
//
// One window serves every long operation, and they may overlap (a WAV
// conversion runs on while an export starts): each showWaiting() is paired
// with one hideWaiting() by its caller, and the window goes only when the
// last operation that showed it has hidden it.
class WaitWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kText = "  attendere elaborazione in corso.....";

    explicit WaitWindow(QWidget* owner = nullptr);

    // Shows the window centred on the screen, with the caption given (the
    // program's title when empty), and paints it at once so that it is seen
    // before the operation takes the thread.
    void showWaiting(const QString& caption = {});
    // Hides the window once every showWaiting() has had its hideWaiting();
    // a hide without a show does nothing.
    void hideWaiting();

  private:
    QLabel* text_;
    int shown_ = 0;  // operations that showed the window and have not hidden it
};

}  // namespace virelo
