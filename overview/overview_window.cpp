/*
 * Shows the overview in a window with its controls and links it to the mouse. A changed control or
 * view width leads to redraw, which reads the controls through options, has the picture drawn and
 * gives it to the view together with its layout. The view uses that layout to turn mouse positions
 * into calendar seconds and sends them out as signals; the window answers with a status line or a
 * request for playback. Saving draws a new picture from the same options.
 */
#include "overview/overview_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdio>

#include "overview/picture_file.h"

namespace virelo {
namespace {

const QString kSaveFilter = QStringLiteral("Immagini PNG (*.png)|*.png|Immagini SVG (*.svg)|*.svg");

}  // namespace

OverviewView::OverviewView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picOverview"));
    // Without tracking, Qt reports moves only while a button is held, and the status line would
    // not follow the mouse.
    setMouseTracking(true);
}

// Picture and layout are replaced together, because a layout from another picture would map the
// mouse to wrong times.
void OverviewView::show(Picture picture, OverviewLayout layout) {
    picture_ = std::move(picture);
    layout_ = layout;
    // The scroll area resizes the view to fit, so this minimum is what makes it scroll when there
    // are more rows than fit.
    setMinimumHeight(picture_.height);
    update();
}

QSize OverviewView::sizeHint() const {
    return {picture_.width, picture_.height};
}

void OverviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    PaintPicture(picture_, painter);
}

void OverviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the width affects the drawing. show itself can change the height through the minimum,
    // and answering that with a redraw would draw the same picture again.
    if (event->size().width() != event->oldSize().width())
        emit widthChanged(event->size().width());
}

void OverviewView::mouseMoveEvent(QMouseEvent* event) {
    // Sent outside the rows too, with nothing in it, so that the receiver can clear its text.
    emit hovered(layout_.secondAt(event->position().x(), event->position().y()));
}

// Acts on the press, with any button; points outside the rows send no signal.
void OverviewView::mousePressEvent(QMouseEvent* event) {
    if (std::optional<int64_t> second =
            layout_.secondAt(event->position().x(), event->position().y()))
        emit clicked(*second);
}

OverviewWindow::OverviewWindow(OverviewData data, std::string title, Dialogs& dialogs,
                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      data_(std::move(data)),
      title_(std::move(title)),
      dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmOverview"));
    setWindowTitle(QStringLiteral("Panoramica giorni - ") + QString::fromStdString(title_));
    // The controls are made without a parent; the layouts and the scroll area below hand them to
    // the window, which deletes them with itself.
    channel_ = new QComboBox;
    channel_->setObjectName(QStringLiteral("cboCanale"));
    // The item's data holds the channel number, and 0 stands for all four. options reads the data,
    // not the position, so the entries can be reordered, but the preset index below must then
    // follow.
    for (int c = 1; c <= 4; ++c)
        channel_->addItem(QStringLiteral("Canale %1").arg(c), c);
    channel_->addItem(QStringLiteral("Tutti"), 0);
    channel_->setCurrentIndex(1);
    doublePlot_ = new QCheckBox(QStringLiteral("48 ore per riga"));
    doublePlot_->setObjectName(QStringLiteral("chkDoppio"));
    lightsOff_ = new QSpinBox;
    lightsOff_->setObjectName(QStringLiteral("txtLuciSpente"));
    lightsOff_->setRange(0, 23);
    lightsOff_->setValue(20);
    lightsOn_ = new QSpinBox;
    lightsOn_->setObjectName(QStringLiteral("txtLuciAccese"));
    lightsOn_->setRange(0, 23);
    lightsOn_->setValue(8);
    place_ = new QLineEdit;
    place_->setObjectName(QStringLiteral("txtLuogo"));
    place_->setPlaceholderText(QStringLiteral("lat, lon: notte dal tramonto all'alba"));
    auto* save = new QPushButton(QString::fromUtf8("Salva immagine…"));
    save->setObjectName(QStringLiteral("cmdSalva"));
    status_ = new QLabel(QStringLiteral(" "));
    status_->setObjectName(QStringLiteral("lblPunto"));
    view_ = new OverviewView;

    auto* controls = new QHBoxLayout;
    controls->addWidget(channel_);
    controls->addWidget(doublePlot_);
    controls->addWidget(new QLabel(QStringLiteral("Notte dalle")));
    controls->addWidget(lightsOff_);
    controls->addWidget(new QLabel(QStringLiteral("alle")));
    controls->addWidget(lightsOn_);
    controls->addWidget(place_, 1);
    controls->addWidget(save);
    auto* scroll = new QScrollArea;
    scroll->setWidget(view_);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(scroll, 1);
    layout->addWidget(status_);
    resize(1240, 640);

    // Connected only after the starting values are set, so that setting them causes no drawing;
    // the redraw at the end makes the first picture.
    connect(channel_, &QComboBox::currentIndexChanged, this, &OverviewWindow::redraw);
    connect(doublePlot_, &QCheckBox::toggled, this, &OverviewWindow::redraw);
    connect(lightsOff_, &QSpinBox::valueChanged, this, &OverviewWindow::redraw);
    connect(lightsOn_, &QSpinBox::valueChanged, this, &OverviewWindow::redraw);
    // Waits until the entry is finished, since a half-typed place would redraw the picture at each
    // key.
    connect(place_, &QLineEdit::editingFinished, this, &OverviewWindow::redraw);
    connect(save, &QPushButton::clicked, this, &OverviewWindow::saveImage);
    connect(view_, &OverviewView::hovered, this, &OverviewWindow::describe);
    connect(view_, &OverviewView::widthChanged, this, &OverviewWindow::redraw);
    connect(view_, &OverviewView::clicked, this, [this](int64_t second) {
        // A second that no file covers, such as one between two files of a series, has no place
        // and asks for no playback.
        if (std::optional<OverviewData::Place> place = data_.placeOf(second))
            emit playbackWanted(QString::fromStdString(place->path), place->record);
    });
    redraw();
}

OverviewOptions OverviewWindow::options() const {
    OverviewOptions options;
    const int channel = channel_->currentData().toInt();
    options.channels = channel == 0 ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{channel};
    options.doublePlot = doublePlot_->isChecked();
    // A view without a width yet counts as 1200. The floor of 600 leaves 520 columns for the plot
    // with the default margin.
    options.width = std::max(600, view_->width() > 0 ? view_->width() : 1200);
    options.night.offHour = lightsOff_->value();
    options.night.onHour = lightsOn_->value();
    // Expects two numbers with a decimal point, as in "45.5, 9.2". Decimal commas, as in "45,5,
    // 9,2", give four parts, and the place is ignored.
    const QStringList parts = place_->text().split(QLatin1Char(','));
    bool latitudeOk = false, longitudeOk = false;
    if (parts.size() == 2) {
        const double latitude = parts[0].trimmed().toDouble(&latitudeOk);
        const double longitude = parts[1].trimmed().toDouble(&longitudeOk);
        // Both coordinates are set or neither. When the text is no valid place, the hours from the
        // two spin boxes shade the night.
        if (latitudeOk && longitudeOk && std::abs(latitude) <= 90 && std::abs(longitude) <= 180) {
            options.night.latitude = latitude;
            options.night.longitude = longitude;
        }
    }
    return options;
}

void OverviewWindow::redraw() {
    OverviewLayout layout;
    // The picture takes its width from the view, which is why a change of width has to come back
    // here.
    Picture picture = DrawOverview(data_, options(), title_, &layout);
    view_->show(std::move(picture), layout);
}

void OverviewWindow::describe(std::optional<int64_t> second) {
    if (!second) {
        status_->setText(QStringLiteral(" "));
        return;
    }
    const LocalDateTime time = FromCalendarSeconds(*second);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", time.day, time.month,
                  time.year, time.hour, time.minute, time.second);
    QString line = QString::fromLatin1(text);
    const OverviewLayout& layout = view_->layout();
    // The second is the start of a pixel column, so its envelope is read over about one column's
    // time and matches the line under the mouse. With 1120 columns a day that is 77 seconds; the
    // lower limit of 1 below keeps the span from being empty.
    const int64_t span = layout.folding.rowSeconds() / std::max(1, layout.folding.plotWidth);
    for (int channel : options().channels) {
        const ValueRange range =
            data_.envelope(channel, *second, *second + std::max<int64_t>(span, 1));
        line += range.empty() ? QStringLiteral("  ·  canale %1: nessun campione").arg(channel)
                              : QStringLiteral("  ·  canale %1: %2–%3")
                                    .arg(channel)
                                    .arg(range.low)
                                    .arg(range.high);
    }
    status_->setText(line);
}

void OverviewWindow::saveImage() {
    const QString chosen =
        dialogs_.saveFile(kSaveFilter, QString::fromStdString(title_) + QStringLiteral(".png"));
    // An empty name means that nothing was chosen, so nothing is drawn or written.
    if (chosen.trimmed().isEmpty())
        return;
    // Drawn anew with the current controls and the view's width. No layout is asked for, since a
    // file needs no mouse mapping.
    Picture picture = DrawOverview(data_, options(), title_);
    // The save dialog asked before replacing a file.
    if (Status saved = SavePicture(picture, chosen.toStdString(), ReplacePolicy::ReplaceExisting);
        !saved)
        dialogs_.inform(QString::fromStdString(saved.message()), BoxIcon::Exclamation);
}

}  // namespace virelo
