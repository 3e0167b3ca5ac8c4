#include "notebook/notebook.h"

TNotebookForm* NotebookForm = nullptr;

TNotebookForm::TNotebookForm() {
    setObjectName(QStringLiteral("NotebookForm"));
    setWindowTitle(QStringLiteral("Notebook"));
    setGeometry(256, 117, 696, 480);
    setWindowState(Qt::WindowMaximized);
}

TNotebookForm::~TNotebookForm() = default;
