// The cascade window on the simulated programmer: a chain put together from the catalogue, its
// file loaded, the chain programmed part by part with a question box per part (the simulated
// socket changed while the box is up), a part of another slot put back, one part alone.
#include "ui/cascade_window.h"

#include <QComboBox>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "random_image.h"
#include "station_window_fixture.h"

namespace {

class CascadeWindowTest : public StationWindowInEachMode {
protected:
    CascadeWindow& Cascade() {
        if (!cascade) {
            Window();   // the status line's window
            cascade = std::make_unique<CascadeWindow>(programmer, recordFile, defaultFilePattern, operatorScript);
        }
        return *cascade;
    }
    template <typename Control = QWidget>
    Control* Part(const char* name) {
        auto* control = Cascade().findChild<Control*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Press(const char* name) { Part<QAbstractButton>(name)->click(); }
    std::string State(int row) { return Part<QTableWidget>("partsTable")->item(row, 4)->text().toStdString(); }
    // The socket takes a part of each slot as its question box comes up: `inSocket` in turn.
    void AnswerQuestionsWith(std::vector<sim::SimulatedProm> inSocket) {
        for (size_t i = 0; i < inSocket.size(); ++i) {
            operatorScript.answers.push_back(MessageAnswer::Ok);
        }
        auto queue = std::make_shared<std::vector<sim::SimulatedProm>>(std::move(inSocket));
        operatorScript.whileMessageShown = [this, queue] {
            const std::string& text = operatorScript.messages.back().text;
            if (text.rfind("Insert part ", 0) == 0 && !queue->empty()) {
                simulated.programmer.InsertPart(queue->front());
                queue->erase(queue->begin());
            }
        };
    }
    sim::SimulatedProm Blank() {
        sim::SimulatedProm part;
        part.type = *programmer.FindByName("XC1765D");
        part.contents.assign(8192, 0xFF);
        return part;
    }

    std::unique_ptr<CascadeWindow> cascade;
};

TEST_P(CascadeWindowTest, ProgramsTheChainPartByPartAndNamesAPartPutBack) {
    auto* types = Part<QComboBox>("typeChoice");
    types->setCurrentText("XC1765D");
    Press("addButton");
    Press("addButton");
    ASSERT_EQ(Cascade().Chain().OptionText(), "XC1765D*2");
    EXPECT_EQ(State(1), "not yet");
    EXPECT_EQ(Part<QTableWidget>("partsTable")->item(1, 2)->text().toStdString(), "bytes 0x2000-0x3FFF");

    const std::vector<uint8_t> image = RandomImage(16384, 21);
    const std::string file = (std::filesystem::temp_directory_path() / "cascade-window-test.bin").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 16384);
    operatorScript.files.push_back(file);
    Press("loadButton");
    std::filesystem::remove(file);
    ASSERT_EQ(Cascade().Buffer(), image);

    AnswerQuestionsWith({Blank(), Blank()});
    Press("programButton");
    ASSERT_GE(operatorScript.messages.size(), 3u);
    EXPECT_EQ(operatorScript.messages[0].text, "Insert part 1 of 2 (XC1765D) and press Enter");
    EXPECT_EQ(operatorScript.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(operatorScript.messages.back().text, "Chain XC1765D*2: programmed and verified");
    EXPECT_EQ(State(0), "PROM programmed and verified successfully");
    const sim::SimulatedProm second = *simulated.programmer.Part();
    EXPECT_EQ(second.contents, std::vector<uint8_t>(image.begin() + 8192, image.end()));

    // Part 2 put back where part 1 belongs; Cancel at part 2's box stops the compare there.
    operatorScript.messages.clear();
    AnswerQuestionsWith({second});
    operatorScript.answers.push_back(MessageAnswer::No);
    Press("compareButton");
    EXPECT_EQ(State(0), "failed: the PROM holds the slice of part 2 of 2, not that of part 1 of 2 (was part 2 of 2 put "
                        "back in?)");
    EXPECT_EQ(State(1), "PROM programmed and verified successfully");   // not in the socket this time
    EXPECT_EQ(operatorScript.messages.back().text,
              "Chain XC1765D*2: NOT compared successfully; compared successfully: none");

    // The part of the selected slot alone: no question.
    Part<QAbstractButton>("wholeChainCheck")->click();
    Part<QTableWidget>("partsTable")->selectRow(1);
    operatorScript.messages.clear();
    operatorScript.whileMessageShown = nullptr;
    Press("compareButton");
    ASSERT_EQ(operatorScript.messages.size(), 1u);
    EXPECT_EQ(operatorScript.messages[0].text, "part 2 of 2 (XC1765D): Device and Buffer compared succesfully");
    EXPECT_EQ(State(1), "Device and Buffer compared succesfully");
}

INSTANTIATE_TEST_SUITE_P(BothModes, CascadeWindowTest, testing::Values(PortAccess::Direct, PortAccess::Driver),
                         PortAccessName);

}  // namespace
