#pragma once

#include <QObject>
#include <string>

namespace virelo {

// The recording the program works on: marks, notes and knob settings are
// filed under its title, the caption shows it, the notes window describes
// it. Chosen by Play, by the recorder and by the knob window; a menu that
// only picks a file for its own work (deleting its marks, exporting it)
// leaves it as it is. Announces every change.
class CurrentRecording : public QObject {
    Q_OBJECT
  public:
    explicit CurrentRecording(QObject* parent = nullptr) : QObject(parent) {}

    const std::string& path() const { return path_; }
    // The file name with its extension, without the folder.
    const std::string& title() const { return title_; }
    // What the notes window shows about it (set by playback and the
    // recorder once they have read or written its header).
    const std::string& infoText() const { return infoText_; }
    // No recording is current.
    bool empty() const { return path_.empty(); }

    // Another recording becomes current; its information text is empty
    // until it is known.
    void choose(const std::string& path, const std::string& title) { set(path, title, {}); }
    // A recording whose information text is known already.
    void adopt(const std::string& path, const std::string& title, const std::string& infoText) {
        set(path, title, infoText);
    }
    void setInfoText(const std::string& infoText) { set(path_, title_, infoText); }
    void clear() { set({}, {}, {}); }

  signals:
    void changed();

  private:
    void set(const std::string& path, const std::string& title, const std::string& infoText);

    std::string path_;
    std::string title_;
    std::string infoText_;
};

}  // namespace virelo
