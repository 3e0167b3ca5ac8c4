/*
 * Shows the program's modal dialogs with Qt and translates between the callers' byte strings and
 * Qt's Unicode ones. Captions, prompts, filters and typed input go through the code page, while
 * file names and folders go through QFile's native encoding, so the two conversions must not be
 * mixed. Each method builds its dialog on the stack, blocks in exec() and keeps nothing between
 * calls. The methods with an output string write it only after the learner accepts, so a cancelled
 * dialog leaves the caller's value as it was.
 */
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/TextEncoding.h"

namespace Platform {
namespace {

// Messages break lines with a bare carriage return ("ATTENTION:\r..."), which a Qt label
// would not show as a break.
QString BoxText(const std::string& text) {
    QString shown = MessageText(text);
    // The pair goes first: were single carriage returns replaced before it, "\r\n" would become
    // two line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// Every box bears the program's title, whatever window it belongs to.
QString BoxTitle() { return QStringLiteral("Tolvane!"); }

}  // namespace

void QtDialogs::Information(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, BoxTitle(), BoxText(text), QMessageBox::Ok);
    box.exec();
}

// Enter answers Yes, the default button. Escape or closing the window counts as No, Qt's escape
// button here, and gives false.
bool QtDialogs::Question(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, BoxTitle(), BoxText(text),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                           std::string& text) {
    QInputDialog dialog;
    dialog.setWindowTitle(CodePage::ToUnicode(caption));
    dialog.setLabelText(CodePage::ToUnicode(prompt));
    dialog.setTextValue(CodePage::ToUnicode(text));
    // Looked up after the setters above, since Qt creates the line edit only when the dialog is
    // laid out.
    if (auto* edit = dialog.findChild<QLineEdit*>()) RestrictToCodePage(edit);
    if (dialog.exec() != QDialog::Accepted) return false;
    // A text the gate refuses is not returned cut or replaced: the input counts as cancelled.
    if (!AdmitText(dialog.textValue(), TextKind::Plain)) return false;
    text = CodePage::FromUnicode(dialog.textValue());
    return true;
}

void QtDialogs::GeneralError(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, BoxTitle(), BoxText(message), QMessageBox::Ok);
    box.exec();
}

// Turns "Text|*.txt;*.csv|All|*" into "Text (*.txt *.csv);;All (*)". Parts are read in pairs of
// description and patterns; a last part without a partner is dropped.
QString QtFileFilter(const std::string& filter) {
    const QStringList parts = CodePage::ToUnicode(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return out.join(QStringLiteral(";;"));
}

// With "*.voc" as the default, "list" becomes "list.voc" and "list.txt" stays. Only the last path
// component is examined, so "/a.b/list" still gets its extension.
std::string WithDefaultExtension(const std::string& name, const std::string& defaultExt) {
    std::string ext = defaultExt;
    while (!ext.empty() && (ext.front() == '*' || ext.front() == '.')) ext.erase(0, 1);
    if (ext.empty() || name.empty()) return name;
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(name)));
    if (!info.suffix().isEmpty()) return name;
    return name + "." + ext;
}

bool QtDialogs::SaveFileName(const SaveFileRequest& request, std::string& fileName) {
    QFileDialog dialog(nullptr, CodePage::ToUnicode(request.title),
                       request.directory.empty()
                           ? QDir::currentPath()
                           : QFile::decodeName(QByteArray::fromStdString(request.directory)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // Split again so that a filter's place in this list is the index reported through
    // chosenFilter.
    const QStringList filters = QtFileFilter(request.filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    std::string ext = request.defaultExt;
    while (!ext.empty() && (ext.front() == '*' || ext.front() == '.')) ext.erase(0, 1);
    // Set on the dialog rather than appended afterwards, so that the overwrite question concerns
    // the completed name.
    if (!ext.empty()) dialog.setDefaultSuffix(CodePage::ToUnicode(ext));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // A native name: it goes to the file system as chosen, never through the code page.
    fileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    // The index counts from 0; a filter not found (-1) is reported as 0. A null pointer means the
    // caller does not ask.
    if (request.chosenFilter)
        *request.chosenFilter =
            std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}

bool QtDialogs::OpenFileName(const OpenFileRequest& request, std::string& fileName) {
    QFileDialog dialog(nullptr, CodePage::ToUnicode(request.title),
                       request.directory.empty()
                           ? QDir::currentPath()
                           : QFile::decodeName(QByteArray::fromStdString(request.directory)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Accepts one file that exists, so no default suffix or overwrite question is needed here.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = QtFileFilter(request.filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    if (request.chosenFilter)
        *request.chosenFilter =
            std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
    return true;
}

}  // namespace Platform
