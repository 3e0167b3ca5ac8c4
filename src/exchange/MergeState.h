#pragma once
// Inside the exchange unit: the copies an import builds into.
#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "platform/Dialogs.h"

namespace Exchange {

struct TMergeState {
    VocEngine::TVocabulary Words;
    std::int32_t Next = 0;
    VocEngine::TLangSet Languages;
    // Copies of the engine's table, id counter and language set (may throw std::bad_alloc).
    static TMergeState OfEngine();
};

// Merges the table into the state, filling the plan; Failed only when memory ran out.
TOutcome Merge(const TTable& table, TMergeState& state, TPlan& plan, const TProgress& progress);

// Tells whether a save of the engine reported a failure (its message box) or asked a question;
// the boxes themselves still reach the learner.
class TSaveWatch final : public Platform::Dialogs {
  public:
    TSaveWatch() : inner_(Platform::dialogs()) { Platform::SetDialogs(this); }
    ~TSaveWatch() override { Platform::SetDialogs(&inner_); }
    TSaveWatch(const TSaveWatch&) = delete;
    TSaveWatch& operator=(const TSaveWatch&) = delete;

    void Information(const std::string& text) override {
        told = true;
        inner_.Information(text);
    }
    bool Question(const std::string& text) override {
        const bool yes = inner_.Question(text);
        declined = declined || !yes;
        return yes;
    }
    bool InputQuery(const std::string& c, const std::string& p, std::string& t) override {
        return inner_.InputQuery(c, p, t);
    }
    void GeneralError(const std::string& message) override {
        told = true;
        inner_.GeneralError(message);
    }
    bool SaveFileName(const Platform::SaveFileRequest& r, std::string& name) override {
        return inner_.SaveFileName(r, name);
    }
    bool told = false, declined = false;

  private:
    Platform::Dialogs& inner_;
};

}  // namespace Exchange
