#include "platform/Dialogs.h"

#include <new>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/Memory.h"

namespace Platform {
namespace {

class NoDialogs final : public Dialogs {
    [[noreturn]] static void Fail() {
        throw std::logic_error("no dialogs installed: the program must set them at start");
    }
    void Information(const std::string&) override { Fail(); }
    bool Question(const std::string&) override { Fail(); }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { Fail(); }
    void GeneralError(const std::string&) override { Fail(); }
    bool SaveFileName(const SaveFileRequest&, std::string&) override { Fail(); }
};

NoDialogs noDialogs;
Dialogs* current = &noDialogs;

}  // namespace

Dialogs& dialogs() { return *current; }

void SetDialogs(Dialogs* d) { current = d ? d : &noDialogs; }

void ShowMessage(const std::string& text) {
    // Every "Out of memory", wherever it is reported from, is shown with the reserve freed.
    if (text == OutOfMemoryMessage)
        ShowOutOfMemory();
    else
        current->Information(text);
}

std::string GeneralErrorText(const std::string& message) {
    if (!message.empty()) {
        const QChar last = CodePage::ToUnicode(static_cast<unsigned char>(message.back()));
        if (last.isLetterOrNumber()) return message + ".";
    }
    return message;
}

void ReportError(const std::string& message) {
    // Called while an error escapes a handler: when even the message cannot be built, memory
    // is what ran out, and that is what the learner is told.
    try {
        current->GeneralError(GeneralErrorText(message));
    } catch (const std::bad_alloc&) {
        ShowOutOfMemory();
    }
}

}  // namespace Platform
