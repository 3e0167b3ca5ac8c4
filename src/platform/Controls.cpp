#include "platform/Controls.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QValidator>
#include <QWidget>
#include <algorithm>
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
        connect(edit, &QLineEdit::inputRejected, this, [this] {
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
        connect(edit, &QLineEdit::textChanged, this, [this] { pending_.reset(); });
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

// The width a caption may take in the label without reaching past what can be seen of it: a
// label may reach beyond its window's edge, and a centred caption grows to both sides.
int CaptionRoom(const QLabel* label) {
    const QRect text = label->contentsRect().translated(label->pos());
    const QWidget* window = label->parentWidget();
    const QRect seen = window ? text.intersected(window->rect()) : text;
    if (label->alignment() & Qt::AlignHCenter) {
        const int doubledCentre = text.left() + text.right() + 1;
        return std::min(doubledCentre - 2 * seen.left(), 2 * (seen.right() + 1) - doubledCentre);
    }
    return seen.width();
}

// The font the label had before it was first fitted.
QFont DesignFont(QLabel* label) {
    static const char* const kProperty = "designFont";
    const QVariant kept = label->property(kProperty);
    if (kept.isValid()) return kept.value<QFont>();
    QFont font = label->font();
    font.setStretch(QFont::Unstretched);
    label->setProperty(kProperty, font);
    return font;
}

}  // namespace

void FitCaption(QLabel* label) {
    const QString caption = label->text();
    const int room = CaptionRoom(label);
    QFont font = DesignFont(label);
    while (QFontMetrics(font).horizontalAdvance(caption) > room) {
        if (font.stretch() > QFont::ExtraCondensed)
            font.setStretch(font.stretch() - 4);
        else if (font.pixelSize() > 12)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    label->setFont(font);
}

void RestrictToCodePage(QLineEdit* edit, TextKind kind, int typedLimit) {
    // const_cast: the edit hands out its validator as const, but it is this function's own.
    if (auto* gate = dynamic_cast<GateValidator*>(const_cast<QValidator*>(edit->validator()))) {
        gate->Set(kind, typedLimit);
        return;
    }
    edit->setValidator(new GateValidator(edit, kind, typedLimit));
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
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(FromQt(line));
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << ToQt(line);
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
