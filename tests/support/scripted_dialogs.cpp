/*
 * Plays the user's part in dialogs without opening a window. Each dialog is first recorded by
 * show, which also runs the test's hook, and then those that need a reply take the front of the
 * answer queue. An answer of the wrong type for the dialog counts as a cancel or a No.
 */
#include "tests/support/scripted_dialogs.h"

namespace virelo {

void ScriptedDialogs::show(Shown shown) {
    shown_.push_back(shown);
    // The hook runs after the entry is stored and before the answer is taken, so it can find the
    // dialog in shown() and still queue the reply to it.
    if (onShown_)
        onShown_(shown_.back());
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::nextAnswer() {
    if (answers_.empty())
        return std::nullopt;
    Answer answer = answers_.front();
    // The answer is used up whether or not its type suits the dialog. A path queued ahead of a yes
    // makes a question return No, and the yes goes to the next dialog.
    answers_.pop_front();
    return answer;
}

bool ScriptedDialogs::askYesNo(const QString& text, BoxIcon icon, DefaultAnswer defaultAnswer,
                               const QString& title) {
    show({Shown::Kind::Question, text, title, {}, icon, defaultAnswer});
    auto answer = nextAnswer();
    return answer && std::holds_alternative<bool>(*answer) && std::get<bool>(*answer);
}

void ScriptedDialogs::inform(const QString& text, BoxIcon icon, const QString& title) {
    // A message needs no reply, so it leaves the queue alone; tests queue nothing for it.
    show({Shown::Kind::Message, text, title, {}, icon});
}

QString ScriptedDialogs::openFile(const QString& filter) {
    // The filter is kept in the text field, as the dialog has no other text.
    show({Shown::Kind::OpenFile, filter, {}});
    auto answer = nextAnswer();
    if (answer && std::holds_alternative<QString>(*answer))
        return std::get<QString>(*answer);
    return {};
}

QString ScriptedDialogs::saveFile(const QString& filter, const QString& proposedName) {
    show({Shown::Kind::SaveFile, filter, {}, proposedName});
    auto answer = nextAnswer();
    if (answer && std::holds_alternative<QString>(*answer))
        return std::get<QString>(*answer);
    return {};
}

std::optional<QString> ScriptedDialogs::inputText(const QString& prompt, const QString& title,
                                                  const QString&) {
    show({Shown::Kind::Input, prompt, title});
    auto answer = nextAnswer();
    // Typed text is held as an optional string, a different alternative from the plain string of
    // answerFile, so a queued file path does not answer an input box.
    if (answer && std::holds_alternative<std::optional<QString>>(*answer)) {
        return std::get<std::optional<QString>>(*answer);
    }
    return std::nullopt;
}

std::optional<QColor> ScriptedDialogs::chooseColour(QColor) {
    show({Shown::Kind::Colour, {}, {}});
    auto answer = nextAnswer();
    if (answer && std::holds_alternative<QColor>(*answer))
        return std::get<QColor>(*answer);
    return std::nullopt;
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& s : shown_) {
        // Questions are left out here and have their own list, though shown() keeps both in one
        // sequence.
        if (s.kind == Shown::Kind::Message)
            texts << s.text;
    }
    return texts;
}

QStringList ScriptedDialogs::questions() const {
    QStringList texts;
    for (const Shown& s : shown_) {
        if (s.kind == Shown::Kind::Question)
            texts << s.text;
    }
    return texts;
}

}  // namespace virelo
