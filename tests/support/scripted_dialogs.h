#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <variant>

#include "common/dialogs.h"

namespace virelo {

// Dialogs for tests: answers come from a queue, in the order the program asks
// for them, and every text shown is recorded. A question without a queued
// answer gets No, a file dialog an empty name (cancelled), an input box
// nothing, a colour dialog nothing: the script never blocks.
class ScriptedDialogs final : public Dialogs {
  public:
    struct Shown {
        enum class Kind { Question, Message, OpenFile, SaveFile, Input, Colour };
        Kind kind;
        QString text;  // the text, prompt or filter
        QString title;
        QString proposedName = {};  // the name a save dialog proposed
        BoxIcon icon = BoxIcon::None;
        DefaultAnswer defaultAnswer = DefaultAnswer::Yes;
    };

    void answerYes() { answers_.push_back(true); }
    void answerNo() { answers_.push_back(false); }
    void answerFile(const QString& path) { answers_.push_back(path); }
    void answerText(const QString& text) { answers_.push_back(std::optional<QString>(text)); }
    void answerCancel() { answers_.push_back(std::monostate{}); }
    void answerColour(QColor colour) { answers_.push_back(colour); }

    bool askYesNo(const QString& text, BoxIcon icon, DefaultAnswer defaultAnswer,
                  const QString& title) override;
    void inform(const QString& text, BoxIcon icon, const QString& title) override;
    QString openFile(const QString& filter) override;
    QString saveFile(const QString& filter, const QString& proposedName) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial) override;
    std::optional<QColor> chooseColour(QColor initial) override;

    const std::vector<Shown>& shown() const { return shown_; }
    // The texts of the messages (not questions) shown, in order.
    QStringList messages() const;
    // The texts of the questions asked, in order.
    QStringList questions() const;
    bool scriptUsedUp() const { return answers_.empty(); }
    // Runs whenever a dialog is shown, before it is answered: a test moves
    // its clocks there to stand for the time a user takes.
    void setOnShown(std::function<void(const Shown&)> onShown) { onShown_ = std::move(onShown); }

  private:
    using Answer = std::variant<std::monostate, bool, QString, std::optional<QString>, QColor>;
    std::optional<Answer> nextAnswer();

    void show(Shown shown);

    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
    std::function<void(const Shown&)> onShown_;
};

}  // namespace virelo
