/*
 * Fills the window's table, charts and labels from the vocabulary, the answer history and the
 * memory model. Showing the window, returning to it and a change of the table all lead to
 * RefreshStatistics, which runs ShowWords, ShowAnswers and ShowMemory in turn. Each of these asks
 * Statistics for a fresh summary and hands it to its widgets. No figures are kept in the form
 * between refreshes, so nothing has to be brought up to date by hand.
 */
#include "teacher/StatisticsU.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "engine/Changes.h"
#include "engine/Collation.h"
#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Guard.h"
#include "teacher/AnswerHistory.h"
#include "teacher/Statistics.h"
#include "teacher/StatisticsCharts.h"
#include "ui_StatisticsU.h"

TStatisticsForm* StatisticsForm = nullptr;

namespace {

// The name the language set gives a language id; a word whose language is not in the set
// still counts, under its id.
std::string LanguageName(std::uint8_t lang) {
    // Slots are numbered from 1, the last one included. A slot with the right id but an empty name
    // does not end the search; if no other slot gives a name, id 7 is shown as "(id 7)".
    for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot) {
        if (VocEngine::LangSet.Id(slot) != lang) continue;
        std::string name = VocEngine::LangSet.Name(slot);
        if (!name.empty()) return name;
    }
    return "(id " + std::to_string(lang) + ")";
}

// The file name without its folder, decoded from the system's file name encoding. An empty path
// gives an empty name, which ShowAnswers tests for before quoting it.
QString HistoryFileShown() {
    const QString native = QFile::decodeName(QByteArray::fromStdString(AnswerHistory::FileName()));
    return QFileInfo(native).fileName();
}

}  // namespace

TStatisticsForm::TStatisticsForm() : ui_(std::make_unique<Ui::TStatisticsForm>()) {
    // CustomizeWindowHint drops the default decorations, so just the title, close and minimize
    // hints listed here are asked for, and no maximize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    ui_->setupUi(this);
    // The name column takes the spare width. A tree's header stretches its last column by default,
    // which would override the fit to contents set for column 2 below.
    ui_->LangTable->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui_->LangTable->header()->setStretchLastSection(false);
    for (int column : {1, 2}) {
        ui_->LangTable->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        ui_->LangTable->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The text holds a file name; left to detect the format itself, the label could take
    // characters such as "<" in it for markup.
    ui_->HistoryLab->setTextFormat(Qt::PlainText);

    Platform::Connect(ui_->CloseBtn, &QPushButton::clicked, this, &TStatisticsForm::CloseBtnClick);
    // Changes that arrive while the window is hidden cost nothing: RefreshStatistics returns at
    // once, and FormShow counts again later.
    Platform::Connect(&VocEngine::Changes(), &VocEngine::TChanges::TableChanged, this,
                      &TStatisticsForm::RefreshStatistics);
    CenterOnScreen();
}

// Defined here because deleting the Ui object through unique_ptr needs its complete type, which
// the header only declares.
TStatisticsForm::~TStatisticsForm() = default;

void TStatisticsForm::FormShow() {
    RefreshStatistics();
    ui_->CloseBtn->setFocus();
}

void TStatisticsForm::FormActivate() { RefreshStatistics(); }

void TStatisticsForm::CloseBtnClick() { CloseWindow(); }

void TStatisticsForm::RefreshStatistics() {
    if (!isVisible()) return;
    ShowWords();
    ShowAnswers();
    ShowMemory();
}

void TStatisticsForm::ShowMemory() {
    // The number 30 is also written out in both RecallLab texts below, so they must change
    // together with it.
    constexpr int Days = 30;
    const Statistics::TMemorySummary memory =
        Statistics::SummariseMemory(AnswerHistory::Answers(), Platform::Today(), Days);
    ui_->ForecastChart->SetCounts(memory.Forecast);
    // Takes a share from 0 to 1 and rounds it to a whole percentage: 0.874 becomes "87".
    const auto percent = [](double share) { return QString::number(share * 100, 'f', 0); };
    if (memory.Recent.Reviews == 0)
        ui_->RecallLab->setText(QStringLiteral("Last 30 days: no word came back to predict yet."));
    else
        ui_->RecallLab->setText(
            QStringLiteral("Last 30 days: %1 % exact predicted, %2 % exact "
                           "given (%3 answers).")
                .arg(percent(memory.Recent.Predicted), percent(memory.Recent.Actual))
                .arg(memory.Recent.Reviews));
    const auto figures = [](const MemoryFit::TMetrics& m) {
        return QStringLiteral("log loss %1, RMSE (bins) %2")
            .arg(QString::number(m.LogLoss, 'f', 3), QString::number(m.RmseBins, 'f', 3));
    };
    // With no reviews there is nothing to measure, so the label is emptied. The fitted figures are
    // shown beside the defaults so that the two can be compared; before a fit there are just the
    // defaults.
    if (memory.InUse.Reviews == 0)
        ui_->FitLab->clear();
    else if (memory.Fitted)
        ui_->FitLab->setText(QStringLiteral("Fitted to you: %1; defaults: %2.")
                                 .arg(figures(memory.InUse), figures(memory.Defaults)));
    else
        ui_->FitLab->setText(
            QStringLiteral("Defaults (not fitted yet): %1.").arg(figures(memory.Defaults)));
}

void TStatisticsForm::ShowWords() {
    const Statistics::TWordSummary summary = Statistics::SummariseWords();
    struct TRow {
        std::string name;
        Statistics::TLanguageCount count;
    };
    // The summary knows languages by id, so the names are looked up first and the rows sorted by
    // them. Languages whose names compare equal keep the summary's order.
    std::vector<TRow> rows;
    for (const Statistics::TLanguageCount& count : summary.Languages)
        rows.push_back({LanguageName(count.Lang), count});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TRow& a, const TRow& b) { return Collation::Less(a.name, b.name); });
    // Removes the rows of the last refresh but keeps the header and the column setup made in the
    // constructor.
    ui_->LangTable->clear();
    for (const TRow& row : rows) {
        // Giving the tree as parent appends the row and makes the tree its owner, so clear()
        // deletes it.
        auto* item = new QTreeWidgetItem(ui_->LangTable);
        item->setText(0, Platform::ToQt(row.name));
        item->setText(1, QString::number(row.count.Words));
        item->setText(2, QString::number(row.count.Hidden));
        for (int column : {1, 2}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    ui_->ScoreChart->SetCounts(summary.ScoreBins, summary.Hidden);
    ui_->WordsLab->setText(
        QStringLiteral("Words: %1, hidden: %2").arg(summary.Words).arg(summary.Hidden));
    ui_->RoundLab->setText(
        QStringLiteral("Asked this round: %1, left: %2").arg(summary.Asked).arg(summary.Left));
}

void TStatisticsForm::ShowAnswers() {
    const AnswerHistory::TAnswers& answers = AnswerHistory::Answers();
    const std::int32_t today = Platform::Today();
    // Oldest day first, today last. The 30-day chart copies the end of this vector, which
    // therefore must never be asked for with fewer than 30 days.
    std::vector<Statistics::TDay> year = Statistics::DailyCounts(answers, today, 365);
    // The last 30 days are the end of the year's.
    ui_->Days30Chart->SetDays(std::vector<Statistics::TDay>(year.end() - 30, year.end()));
    // A reference into `year`, so the label has to be filled before the vector is moved away
    // below.
    const Statistics::TDay& now = year.back();
    ui_->TodayLab->setText(
        QStringLiteral("Today: %1 answered, %2 exact").arg(now.Answered).arg(now.Exact));
    ui_->Days365Chart->SetDays(std::move(year));

    const QString file = HistoryFileShown();
    // In a folder kept in sync the other devices' histories count too, and say so.
    if (const std::size_t others = AnswerHistory::OtherFiles();
        others > 0 && AnswerHistory::State() != AnswerHistory::TState::Unreadable) {
        ui_->HistoryLab->setText(
            QStringLiteral("%1 %2 kept in \"%3\" and %4 more history %5 beside it.")
                .arg(answers.size())
                .arg(answers.size() == 1 ? QStringLiteral("answer") : QStringLiteral("answers"))
                .arg(file)
                .arg(others)
                .arg(others == 1 ? QStringLiteral("file") : QStringLiteral("files")));
        return;
    }
    // Reached when there are no other histories, or when the own file is unreadable: that message
    // goes before any mention of the others.
    switch (AnswerHistory::State()) {
        case AnswerHistory::TState::NoFile:
            // With no file name to quote, the label is left empty.
            ui_->HistoryLab->setText(file.isEmpty()
                                         ? QString()
                                         : QStringLiteral("Answers are kept in \"%1\".").arg(file));
            break;
        case AnswerHistory::TState::Read:
            ui_->HistoryLab->setText(
                QStringLiteral("%1 %2 kept in \"%3\".")
                    .arg(answers.size())
                    .arg(answers.size() == 1 ? QStringLiteral("answer") : QStringLiteral("answers"))
                    .arg(file));
            break;
        case AnswerHistory::TState::Unreadable:
            ui_->HistoryLab->setText(QStringLiteral("\"%1\" could not be read; the next answer "
                                                    "keeps it aside and starts a new history.")
                                         .arg(file));
            break;
    }
}
