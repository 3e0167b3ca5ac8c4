#pragma once
// The dialogs of the drawing tools: every box is printed on the standard error and answered
// OK, No or Cancel, so that a tool runs through without anyone at the keyboard.
#include <cstdio>
#include <string>

#include "platform/Dialogs.h"

class TPrintedBoxes final : public Platform::Dialogs {
    void Information(const std::string& text) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }
    bool Question(const std::string&) override { return false; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void GeneralError(const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }
};
