#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/status_line.h"

// Records what the long operations show on the status line, in order.
class StatusRecorder final : public StatusLineWindow {
public:
    StatusRecorder() { SetStatusLineWindow(this); }
    ~StatusRecorder() override { SetStatusLineWindow(nullptr); }
    StatusRecorder(const StatusRecorder&) = delete;
    StatusRecorder& operator=(const StatusRecorder&) = delete;

    void SetStatusLineVisible(bool shown) override { visible = shown; }
    void SetStatusLineText(const std::string& text) override { texts.push_back(text); }
    void SetStatusLineProgress(int) override {}
    void RepaintStatusLine() override {}

    size_t Count(const std::string& text) const { return std::count(texts.begin(), texts.end(), text); }
    bool Shows(const std::string& text) const { return Count(text) > 0; }

    // The texts with the progress steps of `label` left out.
    std::vector<std::string> Frame(const std::string& label) const {
        std::vector<std::string> frame;
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(frame),
                     [&label](const std::string& text) { return text.rfind(label + ": ", 0) != 0; });
        return frame;
    }
    // The progress steps of `label` alone.
    std::vector<std::string> Progress(const std::string& label) const {
        std::vector<std::string> steps;
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(steps),
                     [&label](const std::string& text) { return text.rfind(label + ": ", 0) == 0; });
        return steps;
    }

    bool visible = false;
    std::vector<std::string> texts;
};
