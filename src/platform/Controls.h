#pragma once
// Small helpers shared by the windows: code-page texts in and out of controls, edits that
// take in only what the text gate admits, captions fitted to their controls.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/TextEncoding.h"
#include "platform/TextGate.h"

class QAbstractItemView;
class QComboBox;
class QWidget;

namespace Platform {

inline QString ToQt(const std::string& bytes) { return CodePage::ToUnicode(bytes); }
inline std::string FromQt(const QString& text) { return CodePage::FromUnicode(text); }
// The same for a text of the vocabulary (a word, a pronunciation, a note, an expression),
// which is kept in the open vocabulary's encoding.
inline QString ToQt(const std::string& bytes, TextKind kind) {
    return kind == TextKind::VocabularyText ? Decode(bytes, VocabularyEncoding()) : ToQt(bytes);
}
inline std::string FromQt(const QString& text, TextKind kind) {
    return kind == TextKind::VocabularyText ? Encode(text, VocabularyEncoding()) : FromQt(text);
}

// The windows were laid out in DejaVu Sans: it stays their font wherever fontconfig would pick
// another for "sans-serif" (Noto, once installed for other scripts, takes over there). Letters
// it lacks still come from the other fonts.
void UseProgramFont();

// Fits a caption (of a label, a push button, a check box, a radio button or a group's title)
// into the part of its control that can be seen: the captions were measured in a narrower
// font than the sans fonts here, so a caption that would be cut off is drawn narrower, step by
// step, and then smaller (down to 12 pixels); a caption that fits keeps its own font.
// Buttons lose what the style needs for their frame, indicator and icon. Each call starts
// again from the control's own font (the one it had before it was first fitted, or one its
// window gave it since), so a shorter caption gets its font back. Every form calls it for all
// its controls before each drawing (TForm); a window need not call it itself.
void FitCaption(QWidget* control);
// The same for every control of the window.
void FitCaptions(QWidget* window);

// The edit takes in only what the text gate admits for this kind of text: a typed key, a
// paste, a drop or an input method's text holding a refused character is refused whole, the
// edit keeps its text, and the learner is told which character it was. `typedLimit` (0: none)
// caps what may be typed or pasted, yet unlike a maximum length lets the program show a
// longer text. Calling it again on the same edit changes the kind and the limit.
void RestrictToCodePage(QLineEdit* edit, TextKind kind = TextKind::Plain, int typedLimit = 0);

// An editable combo box whose text is what the learner typed, character by character: no
// completion from its list (which would put a whole name in after one letter and change the
// text twice), and the text gate of RestrictToCodePage on its field.
void TypedTextBox(QComboBox* box, TextKind kind = TextKind::Plain);

// A right-click on a list opens its context menu and leaves the selection and the current
// line as they were: the view never sees the right button's press, release or double-click.
void KeepSelectionOnRightClick(QAbstractItemView* list);

// The check on the way from a control into the data, for text that reached the control
// without passing its gate (set by the program): true when the text may be stored; otherwise
// the learner is told about the first refused character and false is returned.
bool AdmitText(const QString& text, TextKind kind);

// A multi-line memo that takes in only what the text gate admits, with an optional limit.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TMemo(QWidget* parent = nullptr);
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }  // 0: no limit
    void SetTextKind(TextKind kind) { kind_ = kind; }
    // The whole text with every line break as '\n' (soft wraps are not line breaks).
    QString Text() const;
    // The lines as the memo holds them, in the encoding of its kind of text.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void Clear() { clear(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    // True when a text of this length still fits the limit, the selection it replaces counted.
    bool Fits(qsizetype length) const;
    qsizetype Room() const;
    TextKind kind_ = TextKind::Plain;
    int maxLength_ = 0;
};

}  // namespace Platform
