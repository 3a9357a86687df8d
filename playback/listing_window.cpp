#include "playback/listing_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "common/twips.h"
#include "common/vb_colour.h"

namespace virelo {
namespace {

const QString kWarning = QStringLiteral(
    "Attenzione la lettura del file se è molto grande, impiegherà diversi minuti, continuo?");
const QString kRecordingFilter = QStringLiteral("Text files (*.TXT)|*.txt");

constexpr uint32_t kTextBackColour = 0xC0FFFF;  // &H00C0FFFF&
constexpr uint32_t kTextColour = 0xC00000;      // &H00C00000&

QPushButton* MakeButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFixedSize(TwipsToPixels(1335, 375));
    return button;
}

// The hourglass over one window while it works, restored on every way out.
class WindowBusy {
  public:
    explicit WindowBusy(QWidget& window) : window_(window) { window_.setCursor(Qt::WaitCursor); }
    ~WindowBusy() { window_.unsetCursor(); }
    WindowBusy(const WindowBusy&) = delete;
    WindowBusy& operator=(const WindowBusy&) = delete;

  private:
    QWidget& window_;
};

}  // namespace

ListingWindow::ListingWindow(Dialogs& dialogs, double voltRange, QWidget* owner)
    : QWidget(owner, Qt::Window), dialogs_(dialogs), model_(voltRange) {
    setObjectName(QStringLiteral("ReadFileRec"));
    setWindowTitle(QStringLiteral("Lettura file di registrazione"));
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("tx_testo"));
    text_->setReadOnly(true);
    text_->setFixedHeight(TwipsToPixels(1815));
    QPalette colours = text_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, FromVbColour(kTextBackColour));
        colours.setColor(group, QPalette::Text, FromVbColour(kTextColour));
    }
    text_->setPalette(colours);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("ListView1"));
    setUpTable();

    readButton_ = MakeButton(QStringLiteral("Leggi file"), "cmd_readFile", this);
    exitButton_ = MakeButton(QStringLiteral("Esci"), "cmdExit", this);
    connect(readButton_, &QPushButton::clicked, this, &ListingWindow::readFile);
    connect(exitButton_, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(readButton_);
    buttons->addWidget(exitButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->setSpacing(4);
    layout->addWidget(text_);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    resize(TwipsToPixels(kWidthTwips, kHeightTwips));
}

// A read-only table in rows: whole rows are selected, nothing is edited in
// place, every row is one line high, so that the view never measures the
// rows it does not show.
void ListingWindow::setUpTable() {
    table_->setModel(&model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setCornerButtonEnabled(false);
    QHeaderView* rows = table_->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    QHeaderView* columns = table_->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    sizeColumnsToHeaders();
}

// Each column as wide as its header text, whatever the rows hold.
void ListingWindow::sizeColumnsToHeaders() {
    QHeaderView* columns = table_->horizontalHeader();
    for (int column = 0; column < model_.columnCount(); ++column)
        columns->resizeSection(column, columns->sectionSizeHint(column));
}

// Columns narrower than the widest text they can hold grow to it, so that
// no number is cut: the widest row number is the last one, and a value or
// its volts is one of 256. Measured from the texts, never from the rows.
void ListingWindow::widenColumnsToContents() {
    const QFontMetrics metrics(table_->font());
    const int margins = 2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    QHeaderView* columns = table_->horizontalHeader();
    for (int column = 0; column < ListingModel::kTime; ++column) {
        int widest = 0;
        if (column == ListingModel::kNumber) {
            const ListingRow last{model_.rowCount(), 0, 0};
            widest = metrics.horizontalAdvance(ListingModel::cellText(last, column, 0));
        } else {
            for (int value = 0; value <= 255; ++value) {
                const ListingRow row{0, static_cast<uint8_t>(value), static_cast<uint8_t>(value)};
                const QString text = ListingModel::cellText(row, column, model_.voltRange());
                widest = std::max(widest, metrics.horizontalAdvance(text));
            }
        }
        if (columns->sectionSize(column) < widest + margins)
            columns->resizeSection(column, widest + margins);
    }
}

void ListingWindow::readFile() {
    if (!dialogs_.askYesNo(kWarning))
        return;
    model_.clear();
    const QString chosen = dialogs_.openFile(kRecordingFilter);
    text_->clear();
    if (chosen.trimmed().isEmpty())
        return;

    Result<RecordingListing> listing = [&] {
        WindowBusy busy(*this);
        return RecordingListing::Read(QFile::encodeName(chosen).toStdString());
    }();
    if (!listing.ok()) {
        dialogs_.inform(QString::fromStdString(listing.message()), BoxIcon::Critical);
        return;
    }
    // The text box breaks lines at line feeds.
    QString header = QString::fromStdString(listing.value().headerText());
    text_->setPlainText(header.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    model_.setListing(std::make_shared<const RecordingListing>(std::move(listing.value())));
    widenColumnsToContents();
    table_->scrollToTop();
}

}  // namespace virelo
