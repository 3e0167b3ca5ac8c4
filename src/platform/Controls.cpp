#include "platform/Controls.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QMimeData>
#include <QValidator>
#include <QWidget>

namespace Platform {
namespace {

class CodePageValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return CodePage::CanEncode(input) ? Acceptable : Invalid;
    }
};

}  // namespace

void Place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
    auto* label = Named(new QLabel(QString::fromLatin1(caption), parent), name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width) {
    auto* button = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
    Place(button, left, top, width, 25);
    return button;
}

void RestrictToCodePage(QLineEdit* edit) { edit->setValidator(new CodePageValidator(edit)); }

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    // The raw text: toPlainText() would turn every no-break space (A0) into a plain blank.
    QString text = document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(S(line));
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines) list << Q(line);
    setPlainText(list.join(QLatin1Char('\n')));
}

QString TMemo::Admissible(const QString& text) const {
    QString kept;
    for (QChar c : text)
        if (c == QLatin1Char('\n') || (c != QChar::ParagraphSeparator && CodePage::CanEncode(c)))
            kept += c;
    if (maxLength_ > 0) {
        const qsizetype room = maxLength_ - toPlainText().size() +
                               textCursor().selectedText().size();
        if (room <= 0) return {};
        kept.truncate(room);
    }
    return kept;
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool isLineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!text.isEmpty() && (text.at(0).isPrint() || isLineBreak)) {
        const QString typed = isLineBreak ? QStringLiteral("\n") : text;
        if (Admissible(typed) != typed) return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const { return source->hasText(); }

void TMemo::insertFromMimeData(const QMimeData* source) {
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    insertPlainText(Admissible(text));
}

}  // namespace Platform
