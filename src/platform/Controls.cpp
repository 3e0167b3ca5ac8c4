#include "platform/Controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QValidator>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/Dialogs.h"
#include "platform/Guard.h"

namespace Platform {
namespace {

// The box comes after the refused event has been handled, never from inside the control's
// own processing of it (a validator, a key handler in the middle of an edit).
void TellRefused(QObject* control, char32_t c) {
    QMetaObject::invokeMethod(
        control, [c] { Guarded([c] { ShowMessage(RefusalMessage(c)); })(); }, Qt::QueuedConnection);
}

// The text a key types, as the toolkit would insert it; empty for the keys that edit or move:
// Backspace carries U+0008 and Ctrl+E U+0005, and they keep their meaning.
QString TypedText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control) return {};
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return {};
    return text;
}

// True (after telling the learner) when the key types a character this kind of text refuses.
bool RefuseTypedKey(QObject* control, const QKeyEvent* event, TextKind kind) {
    const std::optional<char32_t> refused = RefusedCharacter(TypedText(event), kind);
    if (refused) TellRefused(control, *refused);
    return refused.has_value();
}

// The gate of a line edit. Typed keys are judged before the edit sees them (a key the edit
// would drop silently, such as a lone surrogate, is still explained); everything else that
// changes the text (paste, drop, input method) passes the validator, whose refusal the edit
// reports as inputRejected. The edit validates at other times too (losing the focus), so only
// a refusal it reports counts, and only while no textChanged follows it: setting the text from
// the program is reported as rejected too, but then it changes the text.
class GateValidator final : public QValidator {
  public:
    GateValidator(QLineEdit* edit, TextKind kind, int typedLimit)
        : QValidator(edit), kind_(kind), typedLimit_(typedLimit) {
        edit->installEventFilter(this);
        Connect(edit, &QLineEdit::inputRejected, this, [this] {
            pending_ = std::exchange(refused_, std::nullopt);
            if (!pending_) return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (const std::optional<char32_t> c = std::exchange(pending_, std::nullopt))
                        Guarded([c] { ShowMessage(RefusalMessage(*c)); })();
                },
                Qt::QueuedConnection);
        });
        Connect(edit, &QLineEdit::textChanged, this, [this] { pending_.reset(); });
    }

    void Set(TextKind kind, int typedLimit) {
        kind_ = kind;
        typedLimit_ = typedLimit;
    }

    State validate(QString& input, int&) const override {
        refused_ = RefusedCharacter(input, kind_);
        if (refused_) return Invalid;
        return typedLimit_ > 0 && input.size() > typedLimit_ ? Invalid : Acceptable;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::KeyPress &&
               RefuseTypedKey(watched, static_cast<QKeyEvent*>(event), kind_);
    }

  private:
    TextKind kind_;
    int typedLimit_;
    mutable std::optional<char32_t> refused_;  // by the last validation
    std::optional<char32_t> pending_;          // reported, not yet told
};

// The part of the control that can be seen, in its own coordinates: a control may reach past
// the edge of its page or its window, and what lies outside them is never drawn.
QRect SeenPart(const QWidget* control) {
    QRect seen = control->rect();
    QPoint offset;  // of `control` in the coordinates of `parent`
    for (const QWidget* child = control; !child->isWindow() && child->parentWidget();
         child = child->parentWidget()) {
        offset += child->pos();
        seen &= child->parentWidget()->rect().translated(-offset);
    }
    return seen;
}

// The width a label's caption may take without reaching past what can be seen of the label:
// the caption starts at the side it is aligned to, and a centred caption grows to both sides.
int LabelRoom(const QLabel* label, const QFontMetrics& metrics) {
    const int margin = label->margin();
    QRect text = label->contentsRect().adjusted(margin, 0, -margin, 0);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (indent > 0) {
        if (align & Qt::AlignLeft) text.setLeft(text.left() + indent);
        if (align & Qt::AlignRight) text.setRight(text.right() - indent);
    }
    const QRect seen = SeenPart(label);
    const int seenEnd = seen.right() + 1;
    if (align & Qt::AlignHCenter) {
        const int doubledCentre = text.left() + text.right() + 1;
        return std::min(doubledCentre - 2 * seen.left(), 2 * seenEnd - doubledCentre);
    }
    if (align & Qt::AlignRight) return text.right() + 1 - seen.left();
    return seenEnd - std::max(text.left(), seen.left());
}

// What the style takes from a button's or a group's width for its frame, margins, indicator
// and icon, as the style reckons it when it sizes the control to its caption.
constexpr int kWide = 1000;  // a caption width past any minimum width a style imposes

// -1 for a button whose caption this rule does not fit (a tool button shows its icon).
int ButtonOverhead(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::ContentsType type;
    if (auto* push = qobject_cast<const QPushButton*>(button)) {
        type = QStyle::CT_PushButton;
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
    } else if (qobject_cast<const QCheckBox*>(button)) {
        type = QStyle::CT_CheckBox;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        type = QStyle::CT_RadioButton;
    } else {
        return -1;
    }
    int overhead =
        button->style()->sizeFromContents(type, &option, QSize(kWide, 16), button).width() - kWide;
    // A button sizes itself with its icon beside the caption, 4 pixels apart.
    if (!button->icon().isNull()) overhead += button->iconSize().width() + 4;
    return overhead;
}

int GroupTitleOverhead(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    QStyle* style = box->style();
    int overhead =
        style->sizeFromContents(QStyle::CT_GroupBox, &option, QSize(kWide, 16), box).width() -
        kWide;
    if (box->isCheckable())
        overhead += style->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
    return overhead;
}

// A control's caption and the width it may take.
struct Caption {
    QString text;
    int room = 0;
    bool wraps = false;  // a word-wrapped label: the caption must fit in its height instead
};

// nullopt for a control without a caption this rule fits.
std::optional<Caption> CaptionOf(const QWidget* control, const QFontMetrics& metrics) {
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return std::nullopt;
        return Caption{label->text(), LabelRoom(label, metrics), label->wordWrap()};
    }
    const int seenWidth = std::min(control->width(), SeenPart(control).width());
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        const int overhead = ButtonOverhead(button);
        if (overhead < 0) return std::nullopt;
        return Caption{button->text(), seenWidth - overhead};
    }
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return Caption{box->title(), seenWidth - GroupTitleOverhead(box)};
    return std::nullopt;
}

bool Fits(const QWidget* control, const Caption& caption, const QFontMetrics& metrics) {
    if (caption.wraps) {
        const QRect lines = metrics.boundingRect(QRect(0, 0, std::max(caption.room, 1), 1 << 20),
                                                 Qt::TextWordWrap, caption.text);
        return lines.height() <= control->contentsRect().height();
    }
    // Access-key marks are not drawn, and a caption may hold several lines.
    return metrics.size(Qt::TextShowMnemonic, caption.text).width() <= caption.room;
}

const char* const kDesignFont = "designFont";
const char* const kFittedFont = "fittedFont";

// The font the control had before this rule first fitted it, or the one its window has given
// it since (a window may change a control's font: that is its new design).
QFont DesignFont(QWidget* control) {
    const QVariant fitted = control->property(kFittedFont);
    if (fitted.isValid() && fitted.value<QFont>() == control->font())
        return control->property(kDesignFont).value<QFont>();
    // Stated as unstretched, which any face matches as before, so that narrowing has a start.
    QFont font = control->font();
    if (font.stretch() == QFont::AnyStretch) font.setStretch(QFont::Unstretched);
    control->setProperty(kDesignFont, font);
    return font;
}

// The smallest character height a fitted caption is given, in logical pixels.
constexpr int kSmallestCaptionPixels = 12;

// A font one step narrower or, once as narrow as still reads well, one pixel smaller; nullopt
// when neither would still be legible.
std::optional<QFont> NextNarrowerFont(QFont font, const QWidget* control) {
    if (font.stretch() > QFont::ExtraCondensed) {
        font.setStretch(font.stretch() - 4);
        return font;
    }
    // A size in points becomes pixels at the control's resolution.
    const int pixels = font.pixelSize() > 0
                           ? font.pixelSize()
                           : qRound(font.pointSizeF() * QFontMetrics(font, control).fontDpi() / 72);
    if (pixels <= kSmallestCaptionPixels) return std::nullopt;
    font.setPixelSize(pixels - 1);
    return font;
}

}  // namespace

void UseProgramFont() {
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("DejaVu Sans")});
    QApplication::setFont(font);
}

void FitCaption(QWidget* control) {
    const QFont design = DesignFont(control);
    QFont font = design;
    const std::optional<Caption> caption = CaptionOf(control, QFontMetrics(font, control));
    if (!caption || caption->text.isEmpty()) return;
    // No caption of the program is this long: a label that shows a learner's text of millions
    // of letters is not measured again and again, at every font step.
    constexpr qsizetype LongestCaption = 1000;
    if (caption->text.size() > LongestCaption) return;
    while (!Fits(control, *caption, QFontMetrics(font, control))) {
        const std::optional<QFont> narrower = NextNarrowerFont(font, control);
        if (!narrower) break;
        font = *narrower;
    }
    if (control->font() != font) control->setFont(font);
    control->setProperty(kFittedFont, control->font());
}

void FitCaptions(QWidget* window) {
    for (QWidget* control : window->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) ||
            qobject_cast<QGroupBox*>(control))
            FitCaption(control);
}

void RestrictToCodePage(QLineEdit* edit, TextKind kind, int typedLimit) {
    // const_cast: the edit hands out its validator as const, but it is this function's own.
    if (auto* gate = dynamic_cast<GateValidator*>(const_cast<QValidator*>(edit->validator()))) {
        gate->Set(kind, typedLimit);
        return;
    }
    edit->setValidator(new GateValidator(edit, kind, typedLimit));
}

void TypedTextBox(QComboBox* box, TextKind kind) {
    box->setCompleter(nullptr);
    if (box->lineEdit()) RestrictToCodePage(box->lineEdit(), kind);
}

namespace {

class TRightButtonFilter final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
            default:
                return false;
        }
    }
};

}  // namespace

void KeepSelectionOnRightClick(QAbstractItemView* list) {
    // On the viewport, where the view takes its mouse events; the context menu event is sent
    // apart from them and still arrives.
    list->viewport()->installEventFilter(new TRightButtonFilter(list));
}

bool AdmitText(const QString& text, TextKind kind) {
    const std::optional<char32_t> refused = RefusedCharacter(text, kind);
    if (refused) ShowMessage(RefusalMessage(*refused));
    return !refused;
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

QString TMemo::Text() const {
    // The raw text: toPlainText() would turn every no-break space (A0) into a plain blank.
    QString text = document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return text;
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    const QString text = Text();
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(FromQt(line, kind_));
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << ToQt(line, kind_);
    setPlainText(list.join(QLatin1Char('\n')));
}

qsizetype TMemo::Room() const {
    return maxLength_ - toPlainText().size() + textCursor().selectedText().size();
}

bool TMemo::Fits(qsizetype length) const { return maxLength_ <= 0 || length <= Room(); }

void TMemo::keyPressEvent(QKeyEvent* event) {
    const bool isLineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isLineBreak && RefuseTypedKey(this, event, kind_)) return;
    const qsizetype typed = isLineBreak ? 1 : TypedText(event).size();
    // Past the limit a key types nothing, as in an edit with a maximum length.
    if (typed > 0 && !Fits(typed)) return;
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString committed = event->commitString();
    const std::optional<char32_t> refused = RefusedCharacter(committed, kind_);
    if (refused || !Fits(committed.size())) {
        if (refused) TellRefused(this, *refused);
        // Ends the composition without taking its text.
        QInputMethodEvent nothing;
        QPlainTextEdit::inputMethodEvent(&nothing);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void TMemo::insertFromMimeData(const QMimeData* source) {
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    if (const std::optional<char32_t> refused = RefusedCharacter(text, kind_)) {
        TellRefused(this, *refused);
        return;
    }
    if (maxLength_ > 0) {
        const qsizetype room = Room();
        if (room <= 0) return;
        text.truncate(room);
    }
    insertPlainText(text);
}

}  // namespace Platform
