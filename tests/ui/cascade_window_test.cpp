// The cascade window on the simulated programmer: a chain put together from the catalogue, its
// file loaded, the chain programmed part by part with a question box per part (the simulated
// socket changed while the box is up), a part of another slot put back, one part alone; each
// part's express and busy choices; the viewer marking where each part begins.
#include "ui/cascade_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QTableWidget>
#include <filesystem>
#include <fstream>

#include "dialog_driver.h"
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
    QTableWidget* Table() { return Part<QTableWidget>("partsTable"); }
    std::string State(int row) { return Table()->item(row, 6)->text().toStdString(); }
    void AddParts(const char* type, int count) {
        Part<QComboBox>("typeChoice")->setCurrentText(type);
        for (int i = 0; i < count; ++i) {
            Press("addButton");
        }
    }
    // Loads `image` as the chain's file, named `name`.
    void LoadFile(const std::vector<uint8_t>& image, const char* name) {
        const std::string file = (std::filesystem::temp_directory_path() / name).string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        operatorScript.files.push_back(file);
        Press("loadButton");
        std::filesystem::remove(file);
    }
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
    sim::SimulatedProm Blank(const char* type = "XC1765D") {
        sim::SimulatedProm part;
        part.type = *programmer.FindByName(type);
        part.contents.assign(part.type.sizeBits / 8, 0xFF);
        return part;
    }

    std::unique_ptr<CascadeWindow> cascade;
};

TEST_P(CascadeWindowTest, ProgramsTheChainPartByPartAndNamesAPartPutBack) {
    AddParts("XC1765D", 2);
    ASSERT_EQ(Cascade().Chain().OptionText(), "XC1765D*2");
    EXPECT_EQ(State(1), "not yet");
    EXPECT_EQ(Table()->item(1, 2)->text().toStdString(), "bytes 0x2000-0x3FFF");

    const std::vector<uint8_t> image = RandomImage(16384, 21);
    LoadFile(image, "cascade-window-test.bin");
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
    Table()->selectRow(1);
    operatorScript.messages.clear();
    operatorScript.whileMessageShown = nullptr;
    Press("compareButton");
    ASSERT_EQ(operatorScript.messages.size(), 1u);
    EXPECT_EQ(operatorScript.messages[0].text, "part 2 of 2 (XC1765D): Device and Buffer compared succesfully");
    EXPECT_EQ(State(1), "Device and Buffer compared succesfully");
}

// Express and busy are offered, and programmed, for the parts whose type the main window offers
// them for; the reset polarity is the chain's.
TEST_P(CascadeWindowTest, ProgramsEachPartsExpressAndBusyWhereItsTypeOffersThem) {
    AddParts("XC17V08", 1);
    AddParts("XC1765D", 1);
    auto* output = qobject_cast<QComboBox*>(Table()->cellWidget(0, 4));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->currentText(), "Serial Output");
    EXPECT_EQ(Table()->item(1, 4)->text(), "-");
    EXPECT_EQ(Table()->cellWidget(1, 5), nullptr);
    output->setCurrentIndex(1);
    Part<QComboBox>("resetChoice")->setCurrentIndex(1);

    AnswerQuestionsWith({Blank("XC17V08"), Blank()});
    std::vector<sim::SimulatedProm> programmed;
    const auto bring = operatorScript.whileMessageShown;
    operatorScript.whileMessageShown = [&] {
        if (simulated.programmer.Part() && operatorScript.messages.back().text.rfind("Insert part 2", 0) == 0) {
            programmed.push_back(*simulated.programmer.Part());
        }
        bring();
    };
    Press("programButton");
    EXPECT_EQ(operatorScript.messages.back().text, "Chain XC17V08,XC1765D: programmed and verified");
    ASSERT_EQ(programmed.size(), 1u);
    EXPECT_TRUE(programmed[0].expressProgrammed);
    EXPECT_FALSE(programmed[0].busyProgrammed);
    EXPECT_TRUE(programmed[0].resetProgrammed);
    EXPECT_TRUE(simulated.programmer.Part()->resetProgrammed);
}

// The chain's file refused whole when it does not fit, the pickers following the file's type,
// and the viewer's row of its own where each part begins, copied with the lines.
TEST_P(CascadeWindowTest, TheViewerMarksWhereEachPartBegins) {
    AddParts("XC1765D", 2);
    LoadFile(RandomImage(24576, 4), "cascade-too-large.bin");
    EXPECT_EQ(operatorScript.messages.back().text, "cascade-too-large.bin holds data for 24576 bytes, more than the "
                                                   "16384 bytes of the chain XC1765D*2: --chain XC1765D*3 takes it");
    EXPECT_EQ(Cascade().Buffer(), std::vector<uint8_t>(16384, 0xFF));
    LoadFile(RandomImage(16384, 5), "cascade-window-test.bin");
    EXPECT_EQ(defaultFilePattern, "*.bin");

    QStringList lines;
    OnNextModalDialog([&lines](QWidget* viewer) {
        auto* list = viewer->findChild<QListView*>("bufferLines");
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            lines << list->model()->index(row, 0).data().toString();
        }
        list->selectionModel()->select(list->model()->index(513, 0), QItemSelectionModel::Select);
        list->selectionModel()->select(list->model()->index(514, 0), QItemSelectionModel::Select);
        PressKey(list, Qt::Key_C);
        PressKey(list, Qt::Key_Escape);
    });
    Press("viewButton");
    ASSERT_EQ(lines.size(), 1024 + 2);
    EXPECT_EQ(lines[0], "-- part 1 of 2 (XC1765D) from byte 0 (0x0)");
    EXPECT_TRUE(lines[1].startsWith("000000: "));
    EXPECT_EQ(lines[513], "-- part 2 of 2 (XC1765D) from byte 8192 (0x2000)");
    EXPECT_TRUE(lines[514].startsWith("002000: "));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines[513] + "\n" + lines[514] + "\n");
}

INSTANTIATE_TEST_SUITE_P(BothModes, CascadeWindowTest, testing::Values(PortAccess::Direct, PortAccess::Driver),
                         PortAccessName);

}  // namespace
