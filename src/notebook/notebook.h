#pragma once
// The notebook: one free text kept in "notebook.txt" beside the program, reloaded at every
// opening and saved with "OK" or Esc; "save as>>" writes it to a file of the user's choice.
#include <memory>
#include <string>
#include <vector>

#include "platform/Form.h"

class QFrame;
class QPushButton;
namespace Platform {
class TMemo;
}
namespace Ui {
class TNotebookForm;
}

class TNotebookForm : public TForm {
    Q_OBJECT
  public:
    TNotebookForm();
    ~TNotebookForm() override;

    void OKBtnClick();
    void SaveAsBtnClick();

    // The file's bytes as memo lines: CR LF, a lone CR and a lone LF each end a line.
    static std::vector<std::string> LinesOf(const std::string& bytes);
    // The memo's text as the file holds it: lines joined by CR LF, none after the last.
    std::string NoteText() const;
    // Fills the memo from "notebook.txt", as every opening does; a file put back while the
    // notebook is open is read the same way.
    void ReadNotes();
    static std::string NoteFileName();
    // Merges another device's version of "notebook.txt" (a sync tool's conflict copy at `copy`)
    // into it, line by line against the version this device last read; where both changed the
    // same lines, both are kept with a marker line between. Not while the notebook is open
    // (its text is the learner's then): false, and the copy waits for the next look.
    static bool MergeCopy(const std::string& copy);

  protected:
    void FormShow() override;
    void FormResize() override;
    // Every way out keeps the text: OK, Esc, the title bar and the program's end.
    bool FormCloseQuery() override;

  private:
    void SetDesignFonts();
    // True when the memo's text may be written as it stands; otherwise the learner is told.
    bool NotesAdmitted() const;
    static void WriteNotes(const std::string& path, const std::string& bytes);

    std::unique_ptr<Ui::TNotebookForm> ui_;
};

extern TNotebookForm* NotebookForm;
