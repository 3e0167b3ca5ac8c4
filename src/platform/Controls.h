#pragma once
// Small helpers shared by the windows: code-page texts in and out of controls, edits that
// accept only what the code page can hold, placing controls by the design's pixels.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <string>
#include <vector>

#include "platform/CodePage.h"

class QLabel;
class QPushButton;
class QWidget;

namespace Platform {

// A control with its design name as objectName, so tests find it by name.
template <class T>
T* Named(T* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A label sized to its caption, at the design's left and top.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* caption, int left, int top);
// A button of the usual 25-pixel height at the design's place.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width);

inline QString Q(const std::string& bytes) { return CodePage::ToUnicode(bytes); }
inline std::string S(const QString& text) { return CodePage::FromUnicode(text); }

// Places a control at the design's left, top, width and height (logical pixels).
void Place(QWidget* control, int left, int top, int width, int height);

// Only characters the code page can hold may be typed or pasted.
void RestrictToCodePage(QLineEdit* edit);

// A multi-line memo that takes only characters of the code page, with an optional limit.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    void SetMaxLength(int maxLength) { maxLength_ = maxLength; }  // 0: no limit
    // The lines as the memo holds them (soft wraps are not line breaks).
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    void Clear() { clear(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QString Admissible(const QString& text) const;
    int maxLength_ = 0;
};

}  // namespace Platform
