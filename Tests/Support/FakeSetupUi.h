#pragma once
// A toolkit for the setup window's tests, without a display: it records what the window shows (each
// control's text, enabled state, list and selection, the progress, the log lines and the message
// boxes), answers questions and folder choices from a script, and keeps posted events until the test
// pumps them on its own thread.

#include "Tools/Setup/SetupUi.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tests {

class FakeSetupUi final : public orvsetup::SetupUi {
public:
    struct Control {
        std::string text;
        bool enabled = true;
        std::vector<std::string> entries; // each entry's text and folder joined, as it reads
        std::vector<orvsetup::SetupListEntry> parts;
        int selected = -1;
    };
    struct Message {
        orvsetup::SetupMessageKind kind;
        std::string caption;
        std::string text;
        bool operator==(const Message&) const = default;
    };

    // Set by the test.
    double screenScale = 1.0;
    bool failCreation = false;
    std::deque<bool> answers;                                       // yes/no questions; none left: no
    std::deque<std::optional<std::filesystem::path>> folderChoices; // none left: cancelled
    // Run by runLoop one after another before it waits for events (the user's clicks).
    std::deque<std::function<void(orvsetup::SetupUiHandler&)>> userActions;

    // Recorded.
    bool created = false, shown = false, destroyed = false;
    std::string title;
    int clientWidth = 0, clientHeight = 0;
    std::vector<orvsetup::SetupControlSpec> specs;
    std::map<orvsetup::SetupControl, Control> controls;
    std::vector<int> progress; // every position set, in order
    std::vector<std::string> logLines;
    std::vector<Message> messages;
    std::vector<std::string> questions;
    std::vector<std::vector<std::string>> buttonLabels; // of every message box and question, in order
    std::vector<std::string> folderTitles;
    std::vector<std::string> folderAcceptLabels;
    std::vector<std::filesystem::path> folderStarts;
    std::vector<orvsetup::SetupEvent> delivered; // every event handed to the window, in order

    const Control& control(orvsetup::SetupControl which) { return controls[which]; }

    // The user picks entry `index` of a list (the window is told by the list's command).
    void select(orvsetup::SetupControl list, int index) { controls[list].selected = index; }

    // Hands every queued event to the window (records them only when no window was created).
    void pump()
    {
        while (std::optional<orvsetup::SetupEvent> next = take(std::chrono::milliseconds(0)))
            deliver(*next);
    }

    // Hands events to the window, waiting for them, until one WM_SETUP_DONE has been delivered.
    void pumpUntilDone(std::chrono::seconds limit = std::chrono::seconds(120))
    {
        for (;;) {
            std::optional<orvsetup::SetupEvent> next = take(limit);
            if (!next)
                throw std::runtime_error("no WM_SETUP_DONE arrived");
            deliver(*next);
            if (next->message == orvsetup::WM_SETUP_DONE)
                return;
        }
    }

    double scale() const override { return screenScale; }
    bool createWindow(const std::string& windowTitle, int width, int height,
                      const std::vector<orvsetup::SetupControlSpec>& controlSpecs,
                      orvsetup::SetupUiHandler& windowHandler) override
    {
        if (failCreation)
            return false;
        created = true;
        title = windowTitle;
        clientWidth = width;
        clientHeight = height;
        specs = controlSpecs;
        for (const orvsetup::SetupControlSpec& spec : controlSpecs)
            controls[spec.control].text = spec.text;
        m_handler = &windowHandler;
        return true;
    }
    void showWindow() override { shown = true; }
    void destroyWindow() override { destroyed = true; }
    void runLoop() override
    {
        while (!destroyed && !userActions.empty()) {
            auto action = std::move(userActions.front());
            userActions.pop_front();
            action(*m_handler);
        }
        while (!destroyed) {
            std::optional<orvsetup::SetupEvent> next = take(std::chrono::seconds(120));
            if (!next)
                throw std::runtime_error("the window was never destroyed");
            deliver(*next);
        }
    }

    void setText(orvsetup::SetupControl which, const std::string& text) override { controls[which].text = text; }
    void setEnabled(orvsetup::SetupControl which, bool enabled) override { controls[which].enabled = enabled; }
    void setListEntries(orvsetup::SetupControl which, const std::vector<orvsetup::SetupListEntry>& entries,
                        int selected) override
    {
        controls[which].entries.clear();
        for (const orvsetup::SetupListEntry& entry : entries)
            controls[which].entries.push_back(entry.text + entry.folder);
        controls[which].parts = entries;
        controls[which].selected = selected >= 0 && static_cast<std::size_t>(selected) < entries.size() ? selected : -1;
    }
    int selectedEntry(orvsetup::SetupControl which) const override
    {
        const auto found = controls.find(which);
        return found == controls.end() ? -1 : found->second.selected;
    }
    void setProgress(int position) override { progress.push_back(position); }
    void appendLogLine(const std::string& line) override { logLines.push_back(line); }

    void showMessage(orvsetup::SetupMessageKind kind, const std::string& caption, const std::string& text,
                     const std::string& okLabel) override
    {
        messages.push_back({kind, caption, text});
        buttonLabels.push_back({okLabel});
    }
    bool askYesNo(const std::string&, const std::string& text, const std::string& yesLabel,
                  const std::string& noLabel) override
    {
        questions.push_back(text);
        buttonLabels.push_back({yesLabel, noLabel});
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::filesystem::path> chooseFolder(const std::string& pickerTitle, const std::string& acceptLabel,
                                                      const std::filesystem::path& startFolder) override
    {
        folderTitles.push_back(pickerTitle);
        folderAcceptLabels.push_back(acceptLabel);
        folderStarts.push_back(startFolder);
        if (folderChoices.empty())
            return std::nullopt;
        std::optional<std::filesystem::path> choice = std::move(folderChoices.front());
        folderChoices.pop_front();
        return choice;
    }

    void post(orvsetup::SetupEvent event) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(event));
        }
        m_posted.notify_one();
    }

private:
    std::optional<orvsetup::SetupEvent> take(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_posted.wait_for(lock, wait, [this] { return !m_queue.empty(); }))
            return std::nullopt;
        orvsetup::SetupEvent event = std::move(m_queue.front());
        m_queue.pop_front();
        return event;
    }
    void deliver(const orvsetup::SetupEvent& event)
    {
        delivered.push_back(event);
        if (m_handler != nullptr)
            m_handler->event(event);
    }

    orvsetup::SetupUiHandler* m_handler = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<orvsetup::SetupEvent> m_queue;
};

} // namespace Tests
