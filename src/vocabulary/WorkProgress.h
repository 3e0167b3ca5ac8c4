#pragma once
// Long work of a window (reading, importing, exporting a large file) on the one thread: its
// bar shows how far the work is, and now and then the window's events run, so that the bar is
// drawn and the learner's Cancel is heard. The work asks whether to go on.
#include <QElapsedTimer>

#include "exchange/Exchange.h"

class QProgressBar;

class TWorkProgress {
  public:
    // `cancelAsked` is the window's own flag, set by its Cancel while the work runs.
    TWorkProgress(QProgressBar* bar, const bool& cancelAsked);

    // What the work calls with what is done and the whole; false stops it.
    Exchange::TProgress Callback();

  private:
    bool Report(std::int64_t done, std::int64_t total);

    QProgressBar* bar_;
    const bool& cancelAsked_;
    QElapsedTimer sinceEvents_;
    bool eventsRunOnce_ = false;
};
