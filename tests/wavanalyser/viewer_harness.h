#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "common/canvas.h"
#include "tests/support/scripted_dialogs.h"
#include "wavanalyser/audio_output.h"
#include "wavanalyser/waveform_view.h"

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace virelo::testing {

// A player that plays nothing: it records what it was asked and lets the
// test say when the position moves and when the stretch ends.
class FakeAudioOutput final : public AudioOutput {
  public:
    explicit FakeAudioOutput(QString refusal = {}) : refusal_(std::move(refusal)) {}

    QString play(const PlayRequest& request) override {
        if (!refusal_.isEmpty())
            return refusal_;
        plays.push_back(request);
        playing = true;
        return {};
    }
    void pauseOrResume() override { ++pauses; }
    void stop() override {
        ++stops;
        if (playing)
            end();
    }
    void setUpdateInterval(int ms) override { interval = ms; }

    void reach(double ms) { emit positionChanged(ms); }
    void wrap() { emit wrapped(); }
    void end() {
        playing = false;
        emit finished();
    }
    void breakOff(const QString& message) {
        playing = false;
        emit failed(message);
        emit finished();
    }

    std::vector<PlayRequest> plays;
    int pauses = 0;
    int stops = 0;
    int interval = 0;
    bool playing = false;

  private:
    QString refusal_;
};

// Hands out fake players and keeps hold of them for the test.
struct FakePlayers {
    QString refusal;
    std::vector<QPointer<FakeAudioOutput>> made;

    AudioOutputFactory factory() {
        return [this]() -> std::unique_ptr<AudioOutput> {
            auto player = std::make_unique<FakeAudioOutput>(refusal);
            made.emplace_back(player.get());
            return player;
        };
    }
    FakeAudioOutput& last() { return *made.back(); }
};

// Dialogs that answer from a script and, when a message is shown, first
// run a hook (to look at the window while the message is up).
class WatchedDialogs final : public Dialogs {
  public:
    ScriptedDialogs script;
    std::function<void(const QString&)> onMessage;

    bool askYesNo(const QString& text, BoxIcon icon, DefaultAnswer defaultAnswer,
                  const QString& title) override {
        return script.askYesNo(text, icon, defaultAnswer, title);
    }
    void inform(const QString& text, BoxIcon icon, const QString& title) override {
        if (onMessage)
            onMessage(text);
        script.inform(text, icon, title);
    }
    QString openFile(const QString& filter) override { return script.openFile(filter); }
    QString saveFile(const QString& filter, const QString& proposedName) override {
        return script.saveFile(filter, proposedName);
    }
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial) override {
        return script.inputText(prompt, title, initial);
    }
    std::optional<QColor> chooseColour(QColor initial) override {
        return script.chooseColour(initial);
    }
};

template <typename T = QWidget>
T* Child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

inline QString Text(QWidget* parent, const char* name) {
    return Child<QLabel>(parent, name)->text();
}

// The pixel of a picture's own units (twips for the waveform views).
inline QPointF PixelOf(Canvas* picture, double x, double y) {
    return picture->surface().toPixel(x, y);
}
inline QPointF PixelOf(WaveformView* view, double x, double y) {
    return view->toPixel(x, y);
}

// Sends a mouse event to a picture at x, y in its own units (fractions of a
// pixel included, as a real pointer can give).
template <typename Picture>
void Mouse(Picture* picture, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
           double x, double y = 300) {
    const QPointF local = PixelOf(picture, x, y);
    QMouseEvent event(type, local, picture->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &event);
}

template <typename Picture>
void Press(Picture* picture, double x, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(picture, QEvent::MouseButtonPress, button, button, x);
}
template <typename Picture>
void Drag(Picture* picture, double x, Qt::MouseButton held = Qt::LeftButton) {
    Mouse(picture, QEvent::MouseMove, Qt::NoButton, held, x);
}
template <typename Picture>
void Release(Picture* picture, double x, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(picture, QEvent::MouseButtonRelease, button, Qt::NoButton, x);
}

// The pixels of an image in the given colour, in one column.
inline int CountColour(const QImage& image, QColor colour, int column) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(column, y) == colour)
            ++count;
    }
    return count;
}
// The same in a picture's drawing, and in a waveform view's drawn trace.
inline int CountColour(Canvas* picture, QColor colour, int column) {
    return CountColour(picture->surface().image(), colour, column);
}
inline int CountColour(WaveformView* view, QColor colour, int column) {
    return CountColour(view->pictureImage(), colour, column);
}

// What a widget shows on the screen now.
inline QImage Painted(QWidget* widget) {
    return widget->grab().toImage();
}

}  // namespace virelo::testing
