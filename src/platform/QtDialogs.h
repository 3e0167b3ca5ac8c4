#pragma once
#include "platform/Dialogs.h"

namespace Platform {

// The dialogs on the screen, with Qt's message boxes and file dialog.
class QtDialogs final : public Dialogs {
  public:
    void Information(const std::string& text) override;
    bool Question(const std::string& text) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& text) override;
    void GeneralError(const std::string& message) override;
    bool SaveFileName(const SaveFileRequest& request, std::string& fileName) override;
    bool OpenFileName(const OpenFileRequest& request, std::string& fileName) override;
};

// "Text file|*.txt|HTML file|*.html" as Qt's "Text file (*.txt);;HTML file (*.html)".
QString QtFileFilter(const std::string& filter);
// The name with ".ext" appended when it has no extension of its own.
std::string WithDefaultExtension(const std::string& name, const std::string& defaultExt);

}  // namespace Platform
