#include "teacher/EqulsView.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "engine/History.h"
#include "platform/Controls.h"
#include "platform/Guard.h"
#include "teacher/Teacher.h"
#include "ui_EqulsView.h"

TEqulsListForm* EqulsListForm = nullptr;

namespace {

QFont PixelFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

TEqulsListForm::TEqulsListForm() : ui_(std::make_unique<Ui::TEqulsListForm>()) {
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    KeepOpenOnEscape();
    // With "Show the closest answer", after a wrong answer: the accepted answer nearest to it,
    // its differing letters marked. Hidden otherwise, and the window as designed.
    ui_->ClosestLabel->setTextFormat(Qt::RichText);
    ui_->ClosestLabel->hide();

    SetDesignFonts();
    ui_->ResultLabel->adjustSize();  // to its caption in the design's font
    Platform::Connect(ui_->OKBtn, &QPushButton::clicked, this, &TEqulsListForm::OKBtnClick);
    CenterOnScreen();
}

TEqulsListForm::~TEqulsListForm() = default;

// Designer's fonts have one family and point sizes only; the design's are pixel sizes, with
// the nearest fonts of this system after the design's own.
void TEqulsListForm::SetDesignFonts() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    setFont(font);
    ui_->AskedWordLabel->setFont(PixelFont(font, 23, true));
    ui_->EqulsList->setFont(PixelFont(font, 17, true));
}

void TEqulsListForm::SetEqulsLines(const std::vector<std::string>& lines) {
    ui_->EqulsList->clear();
    for (const std::string& line : lines) {
        auto* item = new QListWidgetItem(Platform::ToQt(line, Platform::TextKind::VocabularyText),
                                         ui_->EqulsList);
        item->setSizeHint(QSize(0, 20));
    }
}

void TEqulsListForm::ShowCheck(const Teacher::TCheck& check) {
    SetEqulsLines(check.EqulsLines);
    ui_->AskedWordLabel->setText(
        Platform::ToQt(check.AskedWordText, Platform::TextKind::VocabularyText));
    ui_->ResultLabel->setText(Platform::ToQt(check.Result));
    ui_->ResultLabel->adjustSize();
    ShowClosest(check.Closest ? &*check.Closest : nullptr);
    ShowModal();
}

// The closest answer's letters, escaped for rich text, those that differ from the answer in red
// and underlined (so that they show without colour too).
void TEqulsListForm::ShowClosest(const Teacher::TClosestAnswer* closest) {
    if (!closest) {
        ui_->ClosestLabel->hide();
        if (heightBeforeClosest_ > 0) resize(width(), heightBeforeClosest_);
        heightBeforeClosest_ = 0;
        return;
    }
    // A red that reads on the desktop's background, light or dark.
    const bool darkDesktop = palette().color(QPalette::Window).lightness() < 128;
    const QString open =
        QStringLiteral("<span style=\"color:%1; text-decoration:underline\">")
            .arg(darkDesktop ? QStringLiteral("#ff6b6b") : QStringLiteral("#d00000"));
    QString marked;
    for (std::size_t i = 0; i < closest->Places.size(); ++i) {
        const QString place =
            Platform::ToQt(closest->Places[i], Platform::TextKind::VocabularyText).toHtmlEscaped();
        if (i < closest->Differs.size() && closest->Differs[i])
            marked += open + place + QStringLiteral("</span>");
        else
            marked += place;
    }
    ui_->ClosestLabel->setText(QStringLiteral("Closest answer: <b>") + marked +
                               QStringLiteral("</b>"));
    ui_->ClosestLabel->show();
    const int needed = ui_->ClosestLabel->geometry().bottom() + 6;
    if (height() < needed) {
        if (heightBeforeClosest_ == 0) heightBeforeClosest_ = height();
        resize(width(), needed);
    }
}

void TEqulsListForm::OKBtnClick() {
    if (ui_->HideCheck->isChecked()) {
        const VocEngine::TUndoStep step(VocEngine::TStepKind::TeacherHide);
        Teacher::HideAskedWord();
    }
    CloseWindow();
}

void TEqulsListForm::FormShow() { ui_->OKBtn->setFocus(); }
