#pragma once
// The message boxes and file-name dialogs the program shows. Texts are byte strings in the
// program's code page (Windows-1250); the implementation converts them for the screen.
#include <string>

namespace Platform {

struct SaveFileRequest {
    std::string title;
    std::string filter;      // "Text file|*.txt|HTML file|*.html"
    std::string defaultExt;  // appended to a name typed without one ("txt", "voc")
    std::string directory;   // native name of where the dialog opens; empty: the working directory
    bool confirmOverwrite = false;
    // When given: set to the position of the filter the learner chose (0 for the first).
    int* chosenFilter = nullptr;
};

struct OpenFileRequest {
    std::string title;
    std::string filter;     // "Word lists|*.kvtml;*.csv|All files|*"
    std::string directory;  // native name of where the dialog opens; empty: the working directory
    // When given: set to the position of the filter the learner chose (0 for the first).
    int* chosenFilter = nullptr;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Information box: the text and an OK button.
    virtual void Information(const std::string& text) = 0;
    // Question box: a warning sign and the buttons Yes (true) and No (false).
    virtual bool Question(const std::string& text) = 0;
    // Input box: caption, prompt and an editable text; true for OK, false for Cancel.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& text) = 0;
    // General error box: error sign, OK, the application title as caption. The message
    // given here is shown as it stands; use GeneralErrorText to build it.
    virtual void GeneralError(const std::string& message) = 0;
    // Save-file dialog; true and the chosen name when the user confirms. The name is a native
    // file name (the file system's bytes, QFile::encodeName), not code-page text.
    virtual bool SaveFileName(const SaveFileRequest& request, std::string& fileName) = 0;
    // Open-file dialog for an existing file; true and its native name when the user confirms.
    // Dialogs that offer no files (the console's, a test's that expects none) cancel.
    virtual bool OpenFileName(const OpenFileRequest& request, std::string& fileName) {
        (void)request;
        (void)fileName;
        return false;
    }
};

Dialogs& dialogs();
// The dialogs in use; the program sets the Qt ones at start, tests set a scripted user.
void SetDialogs(Dialogs* dialogs);

// Shorthand for the information box, the way most failures are reported.
void ShowMessage(const std::string& text);

// The general error box's text: the message with a period appended after a letter or digit.
std::string GeneralErrorText(const std::string& message);

// Shows an error that escaped a handler in the general error box.
void ReportError(const std::string& message);

}  // namespace Platform
