/*
 * Builds a group of two check boxes and finds them again by index or by channel number; a toggle
 * of either one is passed on as changed().
 */
#include "app/channel_frame.h"

#include <QVBoxLayout>

#include "common/widget_style.h"

namespace virelo {

ChannelFrame::ChannelFrame(const QString& caption, int firstIndex, const char* firstCaption,
                           int secondIndex, const char* secondCaption)
    : QGroupBox(caption) {
    auto* layout = Tight(new QVBoxLayout(this));
    auto make = [&](int index, const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text));
        box->setObjectName(QStringLiteral("ch_channel(%1)").arg(index));
        // Checked before the connection is made, so the initial state emits no changed().
        box->setChecked(true);
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &ChannelFrame::changed);
        return Box{index, box};
    };
    first_ = make(firstIndex, firstCaption);
    second_ = make(secondIndex, secondCaption);
    setFixedWidth(118);
}

QCheckBox& ChannelFrame::box(int index) {
    // Any index other than the first box's gives the second box.
    return *(index == first_.index ? first_.box : second_.box);
}

bool ChannelFrame::channelOn(int channel) const {
    for (const Box& b : {first_, second_}) {
        // Indexes count from 0 and channels from 1: index 2 is channel 3.
        if (b.index + 1 == channel)
            return b.box->isChecked();
    }
    return false;
}

}  // namespace virelo
