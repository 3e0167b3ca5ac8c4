#include "tasks/Warning.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <functional>

#include "platform/Controls.h"
#include "platform/Guard.h"

TWarningForm* WarningForm = nullptr;

namespace {

// A label that runs its handler when clicked, as a button does: pressed and released on it.
class TClickLabel final : public QLabel {
  public:
    TClickLabel(const QString& text, QWidget* parent, std::function<void()> click)
        : QLabel(text, parent), click_(std::move(click)) {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            click_();
    }

  private:
    std::function<void()> click_;
};

void Dress(QLabel* label, const char* name, int left, int top, int width, int height,
           Qt::Alignment alignment, const QColor& background, const QColor& text, int pixels) {
    label->setObjectName(QString::fromLatin1(name));
    Platform::Place(label, left, top, width, height);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, text);
    label->setPalette(colours);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(pixels);
    label->setFont(font);
}

constexpr int kWidth = 533;
constexpr int kTaskPixels = 23;

}  // namespace

TWarningForm::TWarningForm()
    : TForm(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("WarningForm"));
    setWindowTitle(QStringLiteral("WarningForm"));
    SetClientSize(kWidth, 243, true);
    setAutoFillBackground(true);
    QPalette red = palette();
    red.setColor(QPalette::Window, Qt::red);
    setPalette(red);

    Label1 = new QLabel(QStringLiteral("Warning!"), this);
    Dress(Label1, "Label1", 0, 32, 352, 46, Qt::AlignRight, Qt::yellow,
          QApplication::palette().color(QPalette::WindowText), 40);
    wDateLabel = new QLabel(this);
    Dress(wDateLabel, "wDateLabel", 56, 104, 481, 36, Qt::AlignLeft, QColor(0, 0, 128),
          QColor(192, 192, 192), 30);
    wTaskLabel = new QLabel(this);
    Dress(wTaskLabel, "wTaskLabel", 0, 176, 537, 29, Qt::AlignHCenter, QColor(128, 0, 0), Qt::white,
          kTaskPixels);
    CloseBtn = new TClickLabel(QStringLiteral("Close"), this,
                               Platform::Guarded([this] { CloseBtnClick(); }));
    Dress(CloseBtn, "CloseBtn", 448, 216, 89, 25, Qt::AlignHCenter, QColor(192, 192, 192),
          QColor(0, 128, 0), 20);

    move(278, 233);
    OnWindowKey(Qt::Key_Escape, [this] { CloseWindow(); });
}

TWarningForm::~TWarningForm() = default;

void TWarningForm::SetTaskText(const std::string& text) {
    const QString shown = Platform::ToQt(text);
    // The label reaches past the window's right edge; its centre is what one sees. A long
    // text is narrowed rather than cut, so the whole task can be read.
    QFont font = wTaskLabel->font();
    font.setStretch(QFont::Unstretched);
    font.setPixelSize(kTaskPixels);
    const int room = kWidth - 4;
    while (QFontMetrics(font).horizontalAdvance(shown) > room) {
        if (font.stretch() > QFont::ExtraCondensed)
            font.setStretch(font.stretch() - 5);
        else if (font.pixelSize() > 12)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    wTaskLabel->setFont(font);
    wTaskLabel->setText(shown);
}

void TWarningForm::CloseBtnClick() { CloseWindow(); }
