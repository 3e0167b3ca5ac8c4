#include "teacher/EqulsView.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/Controls.h"
#include "platform/Guard.h"
#include "teacher/Teacher.h"

TEqulsListForm* EqulsListForm = nullptr;

namespace {

QFont PixelFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

TEqulsListForm::TEqulsListForm() {
    setObjectName(QStringLiteral("EqulsListForm"));
    setWindowTitle(QStringLiteral("Next equivalents..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    setFont(font);
    // 378 x 233 is the outer size; a tool window's frame takes about 8 x 27 of it.
    SetClientSize(370, 206, false);

    // Back to front, as the window stacks them.
    AskedWordLabel = new QLabel(QStringLiteral("X"), this);
    AskedWordLabel->setObjectName(QStringLiteral("AskedWordLabel"));
    AskedWordLabel->setAlignment(Qt::AlignCenter);
    AskedWordLabel->setFont(PixelFont(font, 23, true));
    Platform::Place(AskedWordLabel, 0, 0, 370, 29);

    ResultLabel = new QLabel(QStringLiteral("x"), this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    ResultLabel->move(8, 168);
    ResultLabel->adjustSize();

    EqulsList = new QListWidget(this);
    EqulsList->setObjectName(QStringLiteral("EqulsList"));
    EqulsList->setFont(PixelFont(font, 17, true));
    EqulsList->setUniformItemSizes(true);
    Platform::Place(EqulsList, 0, 40, 369, 129);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAutoDefault(true);
    Platform::Place(OKBtn, 293, 176, 75, 25);
    connect(OKBtn, &QPushButton::clicked, this, Platform::Guarded([this](bool) { OKBtnClick(); }));

    HideCheck = new QCheckBox(QStringLiteral("Don't ask me again (HIDE)"), this);
    HideCheck->setObjectName(QStringLiteral("HideCheck"));
    Platform::Place(HideCheck, 8, 184, 177, 17);

    setTabOrder(OKBtn, EqulsList);
    setTabOrder(EqulsList, HideCheck);

    CenterOnScreen();
}

TEqulsListForm::~TEqulsListForm() = default;

void TEqulsListForm::SetEqulsLines(const std::vector<std::string>& lines) {
    EqulsList->clear();
    for (const std::string& line : lines) {
        auto* item = new QListWidgetItem(Platform::ToQt(line), EqulsList);
        item->setSizeHint(QSize(0, 20));
    }
}

void TEqulsListForm::ShowCheck(const Teacher::TCheck& check) {
    SetEqulsLines(check.EqulsLines);
    AskedWordLabel->setText(Platform::ToQt(check.AskedWordText));
    ResultLabel->setText(Platform::ToQt(check.Result));
    ResultLabel->adjustSize();
    ShowModal();
}

void TEqulsListForm::OKBtnClick() {
    if (HideCheck->isChecked()) Teacher::HideAskedWord();
    CloseWindow();
}

void TEqulsListForm::FormShow() { OKBtn->setFocus(); }
