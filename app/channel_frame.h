#pragma once

#include <QCheckBox>
#include <QGroupBox>

namespace virelo {

// "Canali (1 e 2) attivi " and "Canali (3 e 4) attivi ": two check boxes
// that switch the drawing of a channel on and off (`ch_channel(k)` enables
// channel k + 1).
class ChannelFrame : public QGroupBox {
    Q_OBJECT
  public:
    // The first box is shown above the second.
    ChannelFrame(const QString& caption, int firstIndex, const char* firstCaption, int secondIndex,
                 const char* secondCaption);

    // The box of ch_channel(index).
    QCheckBox& box(int index);
    // True when the channel (1..4) of one of the two boxes is checked.
    bool channelOn(int channel) const;

  signals:
    void changed();

  private:
    struct Box {
        int index;
        QCheckBox* box;
    };
    Box first_;
    Box second_;
};

}  // namespace virelo
